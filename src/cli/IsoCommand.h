// `trelvox-cli iso OUT.iso [--label L] PATH…`: an ISO 9660 + Joliet image of files and folders, the
// same writer the data CD uses. Each PATH becomes an entry of the image's root (a folder keeps its
// name and its whole tree).
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

namespace tv::cli {

// args: the words after "iso".
int runIsoCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool showProgress);

}  // namespace tv::cli
