// `trelvox-cli effect IN OUT vst PLUGIN.dll [PARAM=VALUE…]`: a VST 2 plug-in over a whole file,
// through the editor's stage (VstFilter) and the same copy loop. PARAM is a parameter's number
// (from 0) or its name as the plug-in gives it; VALUE lies in 0 … 1.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "formats/AudioFile.h"

namespace tv::cli {

// words: IN OUT vst PLUGIN [PARAM=VALUE]…
int runVstCommandLine(const std::vector<std::string>& words, const AudioFileOptions& output, std::ostream& err,
                      bool showProgress);

}  // namespace tv::cli
