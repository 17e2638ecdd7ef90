#include "cli/CliConventions.h"

namespace tv::cli {

int PrefixedLines::overflow(int c) {
  if (c == traits_type::eof()) return traits_type::not_eof(c);
  if (lineStart_ && c != '\r' && c != '\n') to_ << kCliPrefix;
  lineStart_ = c == '\n';
  if (c == '\r') lineStart_ = false;  // the progress line: its text follows unprefixed
  to_.put(static_cast<char>(c));
  return c;
}

int PrefixedLines::sync() {
  to_.flush();
  return to_ ? 0 : -1;
}

std::string usageErrorLine(const std::string& problem) {
  return problem + " (« trelvox-cli --help » donne l'utilisation)\n";
}

bool isHelpOption(const std::string& argument) { return argument == "--help" || argument == "-h"; }

}  // namespace tv::cli
