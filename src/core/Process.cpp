#include "core/Process.h"

namespace tv {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  if (commandLine.empty()) return args;
  const size_t n = commandLine.size();
  size_t i = 0;

  // The program name: up to the closing quote when it starts with one, else up to the first blank.
  // No backslash or quote inside it is special, so any Windows path survives as it is.
  std::string program;
  if (commandLine[0] == '"') {
    for (i = 1; i < n && commandLine[i] != '"'; ++i) program += commandLine[i];
    if (i < n) ++i;  // the closing quote ends the name even when text follows it directly
  } else {
    for (; i < n && !isBlank(commandLine[i]); ++i) program += commandLine[i];
  }
  args.push_back(program);

  // The arguments: blanks outside quotes separate them; a run of backslashes is literal unless a
  // quote follows it, in which case each pair gives one backslash and an odd one out makes the
  // quote literal; "" inside quotes gives one quote and ends the quotes (the system splitter's
  // rule, older than that of the 2008 C runtime, which stays inside them).
  for (;;) {
    while (i < n && isBlank(commandLine[i])) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || !isBlank(commandLine[i]))) {
      const char c = commandLine[i];
      if (c == '\\') {
        size_t count = 0;
        while (i < n && commandLine[i] == '\\') {
          ++count;
          ++i;
        }
        if (i < n && commandLine[i] == '"') {
          arg.append(count / 2, '\\');
          if (count % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(count, '\\');
        }
      } else if (c == '"') {
        ++i;
        if (quoted && i < n && commandLine[i] == '"') {
          arg += '"';  // "" inside quotes: one quote, and the quotes end there
          ++i;
        }
        quoted = !quoted;
      } else {
        arg += c;
        ++i;
      }
    }
    args.push_back(arg);
  }
  return args;
}

std::string programName(const std::string& commandLine) {
  std::vector<std::string> args = splitCommandLine(commandLine);
  if (args.empty()) return std::string();
  const std::string& path = args[0];
  const size_t slash = path.find_last_of("/\\");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // "flac.exe" is named "flac" in messages, as the user knows it.
  if (name.size() > 4) {
    std::string ext = name.substr(name.size() - 4);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (ext == ".exe") name.resize(name.size() - 4);
  }
  return name;
}

std::string startFailureMessage(const std::string& commandLine, StartFailure why, int systemCode) {
  const std::string head = "Impossible de lancer le programme « " + programName(commandLine) + " »";
  switch (why) {
    case StartFailure::NotFound:
      return head + " : il est introuvable.";
    case StartFailure::AccessDenied:
      return head + " : accès refusé.";
    case StartFailure::NotAProgram:
      return head + " : ce fichier n'est pas un programme.";
    case StartFailure::NoResources:
      return head + " : le système manque de ressources.";
    case StartFailure::Other:
      break;
  }
  return head + " (erreur " + std::to_string(systemCode) + ").";
}

}  // namespace tv
