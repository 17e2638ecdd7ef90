// The commands of trelvox-cli, separated from argument parsing so tests can call them.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/ExitCode.h"
#include "core/Progress.h"
#include "core/Replacement.h"
#include "core/TaskResult.h"
#include "formats/AudioFile.h"

namespace tv::cli {

struct ConvertOptions {
  int32_t rate = 0;   // 0: the input's
  int channels = 0;   // 0: the input's
  AudioFileOptions output;  // output format and codec
  AudioFileOptions input;   // for headerless input: codec, rate, channels
};

// Opens any file the editor opens, decoder programs included, asking nothing: headerless input is
// read with `input` over the stored raw settings. False, with the message on `err`, when it cannot.
bool openInput(const std::string& path, const AudioFileOptions& input, SourceRef& source, std::ostream& err);

// The progress of a long step as a percentage rewritten on one line of `err` (nothing unless `show`).
HeadlessProgress progressLine(bool show, std::ostream& err);
// The sample formats --format names for a WAV output (pcm8, pcm16, pcm24, pcm32, float32).
bool knownWavFormat(const std::string& name);

// The end of every command that writes a file in place of another, called once its input and
// output are closed (a file written onto itself must not find itself still open): for a pump that
// did not finish, the message (the input's read error first, otherwise `writeFailure`); else the
// complete temporary takes the target's place. Returns an exit code.
int finishReplacement(Replacement& output, TaskResult pumpResult, bool readFailed, const std::string& inPath,
                      const std::string& writeFailure, std::ostream& err);
// "h:mm:ss.mmm" of a frame count at a rate.
std::string formatDuration(int64_t frames, int32_t rate);
// "The disk may be full": the usual `writeFailure` of a writer that stopped.
std::string diskFullMessage(const std::string& outPath);

// How writeOutput writes: the rate and channels (0: the source's), the WAV sample format and
// codec, and the step's progress text.
struct OutputRequest {
  int32_t rate = 0;
  int channels = 0;
  AudioFileOptions format;
  std::string stepText = "Enregistrement du fichier...";
};
// Writes `reader` to `outPath` in the format its extension names, as the editor's save does
// (encoder programs, playlists, AMR, the own writers), with the input's tags, through a temporary
// that replaces the target once complete. `reader` is closed before the replace. An exit code.
int writeOutput(SourceRef reader, const std::string& inPath, const std::string& outPath, const OutputRequest& request,
                std::ostream& err, bool showProgress);
// Why `outPath` cannot be written: its extension is no format the program writes.
std::string unwritableFormatMessage(const std::string& outPath);

// These return an exit code (the message of a failure goes to `err`).
int runInfo(const std::string& path, const AudioFileOptions& input, std::ostream& out, std::ostream& err);
int runConvert(const std::string& in, const std::string& out, const ConvertOptions& options, std::ostream& err,
               bool showProgress);

// `tags FILE`: the tags of an MP3 or WAV file, one NAME=value a line. `tags FILE NAME=value...`:
// sets them in the file (through a temporary copy that replaces it once tagged).
int runTags(const std::string& path, const std::vector<std::string>& assignments, std::ostream& out, std::ostream& err);

// Parses and runs a whole command line (argv without the program name).
int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress);

}  // namespace tv::cli
