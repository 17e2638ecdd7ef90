// `trelvox-cli spectrum` and `trelvox-cli spectrogram`: the analysis windows' data and picture
// without the windows, for scripts and for checking them against independent computations.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace tv::cli {

// args: the words after the command name. Exit codes: 0 done, 2 failed (message on `err`).
// spectrum FILE --at FRAME: one line per bin, "bin Hz left [right]" with the dB bytes.
int runSpectrumCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// spectrogram FILE OUT.png|OUT.bmp [--start F] [--end F] [--gain N] [--full] [--size WxH] [--grid]
// [--position F]: the window's picture of the frames [start, end).
int runSpectrogramCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                              bool showProgress);

}  // namespace tv::cli
