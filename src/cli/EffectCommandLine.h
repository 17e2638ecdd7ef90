// `trelvox-cli effect`: one effect over a file, through the same effect objects, catalog and
// sanitising as the editor, streamed from the reader to the writer (no block files).
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/ExitCode.h"

namespace tv::cli {

// args: the words after "effect" (IN OUT NAME [KEY=VALUE]… [--format F], or --list).
// Returns an exit code; a failure's message goes to `err`.
int runEffectCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress);

}  // namespace tv::cli
