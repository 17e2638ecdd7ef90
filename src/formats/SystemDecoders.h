// Decoders that only Windows has: the system's media graph (DirectShow) for ".wma" and any format
// without a decoder of its own, the DSS dictation library `dss32`, the VoiceIt library
// "SrPump.dll" and the RealAudio engine. Each decodes `src` into the WAV file `tmp` inside the
// caller's progress dialog. Results: 0 done, 1 cancelled, 2 failed with *error set to the message
// to show. Natively they fail with a message saying so.
#pragma once
#include <string>

#include "core/Progress.h"

namespace tv {

int DecodeWithDirectShow(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error);
int DecodeDss(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error);
int DecodeSri(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error);
int DecodeRealAudio(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error);

}  // namespace tv
