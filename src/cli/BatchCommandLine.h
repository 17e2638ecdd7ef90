// `trelvox-cli batch`: the batch converter's engine (batch/BatchRunner.h) without windows.
//
//   trelvox-cli batch SCRIPT.tvb [--out DIR] [--format EXT|N] [--keep-going] [--skip-existing]
//                     [--shard I/N] [--files-from LIST|-] FILE...
//   trelvox-cli batch --print SCRIPT.tvb
//
// One line per file on standard output ("ok IN -> OUT", "skipped IN -> OUT" or "failed IN: reason"),
// so that the lines of separate runs can be put together into one report. Exit 0 when every file
// was converted or skipped, 2 otherwise.
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/ExitCode.h"

namespace tv::cli {

// args: the words after "batch".
int runBatchCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress,
                        std::istream* standardInput = nullptr);

}  // namespace tv::cli
