#include "core/Process.h"

namespace tv {

std::vector<std::string> splitCommandLine(const std::string& commandLine) {
  // Placeholder until the process runner lands: whitespace-separated, quotes removed.
  std::vector<std::string> args;
  std::string cur;
  bool quoted = false, any = false;
  for (char c : commandLine) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (any) args.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += c;
      any = true;
    }
  }
  if (any) args.push_back(cur);
  return args;
}

}  // namespace tv
