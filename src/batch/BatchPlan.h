// Where each input of a batch goes: the output settings of section "BatchConverter", the format
// list, and the plan of every output path, computed and checked before any file is touched.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/Settings.h"

namespace tv {

constexpr const char* kBatchSection = "BatchConverter";

struct BatchOutputSettings {
  bool sameFormat = true;   // SaveSameFileFormat: keep each input's extension
  int32_t formatIndex = 0;  // SaveFileFormat: index into batchFormats()
  bool sameFolder = true;   // SameOutputFolder: beside each input
  std::string folder;       // OutputFolder
};

BatchOutputSettings readBatchOutputSettings(ISettings& settings);
void writeBatchOutputSettings(ISettings& settings, const BatchOutputSettings& out);

// ".wav", ".mp3", ".au", ".aiff", ".gsm", ".vox", ".raw", ".ogg", ".flac", ".aac", ".m4a", ".rss",
// ".m3u", ".pls", ".wpl", ".amr" (11 … 14: MP3 with the playlist or feed beside it).
const std::vector<const char*>& batchFormats();

struct BatchPlan {
  std::vector<std::string> outputs;  // one per input, in order
  std::string error;                 // French, empty when the plan can run
};

// Output = (input's folder | OutputFolder) + input's base name + (input's extension | the list's).
// Refused as a whole, before anything is written, when the format index is outside the list, the
// separate folder is empty, a path would exceed the path limit, two inputs would give the same
// output, or an output is another input of the run (it would be overwritten before being read).
// Names are compared without regard to case, as the system's file names are.
BatchPlan planBatchOutputs(const std::vector<std::string>& inputs, const BatchOutputSettings& out);

}  // namespace tv
