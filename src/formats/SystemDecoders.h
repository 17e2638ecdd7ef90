// Decoders that only the system provides: DirectShow (".wma" and any extension without a row of
// its own), the dictation library `dss32` (".dss"), the VoiceIt library "SrPump.dll" (".sri") and
// the RealAudio engine (".ra", ".ram", ".rm", ".rmj"). Each writes the file `src` as a WAV into
// `tmp` (a temporary WAV chosen and locked by the load dispatcher) while `progress` shows its
// captions and offers Cancel.
//
// On Failed, *error holds the step's own message when it has one (for instance "Unable to open DSS
// file. ..."); DecodeWithDirectShow leaves it empty on an ordinary failure, and the dispatcher then
// gives the message for the file's extension. Natively none of them exists: they fail with a
// message saying the format needs Windows.
#pragma once
#include <string>

#include "core/Progress.h"
#include "core/TaskResult.h"

namespace tv {

TaskResult DecodeWithDirectShow(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error);
TaskResult DecodeDss(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error);
TaskResult DecodeSri(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error);
TaskResult DecodeRealAudio(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error);

}  // namespace tv
