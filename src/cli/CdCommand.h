// `trelvox-cli cd`: the CD code without the dialog — a disc's table of contents, its CDDB id and
// names, and one track ripped to a WAV file — from a CUE/BIN image through the simulated drive, or
// from drive N (Windows).
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace tv::cli {

// args: the words after "cd".
//   toc  CUE|--drive N [--cddb HOST[:PORT]] [--email ADDRESS]
//   id   CUE|--drive N
//   rip  CUE|--drive N --track N OUT.wav
int runCdCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress);

}  // namespace tv::cli
