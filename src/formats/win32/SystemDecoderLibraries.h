// The decoder libraries' glue with the library named by the caller, so that tests can hand in a
// library of their own; the public decoders (formats/SystemDecoders.h) find the real ones.
#pragma once
#include <windows.h>

#include <string>

#include "core/Progress.h"
#include "core/TaskResult.h"

namespace tv {

// DSS through the library at `library` (the `dss32` component's path).
TaskResult DecodeDssWithLibrary(const std::string& library, const std::string& src, const std::string& tmp,
                         IProgress& progress, std::string* error);
// VoiceIt through `library` ("SrPump.dll" for the real one, found the system's way).
TaskResult DecodeSriWithLibrary(const std::string& library, const std::string& src, const std::string& tmp,
                         IProgress& progress, std::string* error);
// RealAudio through an engine library already loaded.
TaskResult DecodeRealAudioWithEngine(HMODULE engine, const std::string& src, const std::string& tmp, IProgress& progress,
                              std::string* error);
// Where the RealAudio engine library is: the default value of the classes root's
// Software\RealNetworks\Preferences\DT_Common followed by "pnen3260.dll"; "" when not set.
std::string RealAudioEngineLibraryPath();

// How the DirectShow graph is built: from the file's source filter to the grabber (falling back
// to the next way), or by letting the graph render the file for playback and replacing its audio
// renderer (needs a sound device).
enum class DirectShowWay { SourceFirst, Rendering };
TaskResult DecodeWithDirectShowGraph(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error,
                              DirectShowWay way);

}  // namespace tv
