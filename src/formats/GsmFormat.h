// Raw GSM 06.10 files (".gsm"): 33-byte frames of 160 samples, 8000 Hz mono, no header.
#pragma once
#include <string>

#include "store/SampleStream.h"

namespace tv {

// Status 4 when the file cannot be opened. A trailing partial frame is ignored.
SourceRef OpenGsmSource(const std::string& path);
// Pads the last partial frame with silence when it completes.
SinkRef CreateGsmSink(const std::string& path);

}  // namespace tv
