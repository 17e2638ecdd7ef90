// trelvox-cli: the engine from the command line (file information and conversion).
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/CliCommands.h"
#include "core/Replacement.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#include <shellapi.h>
#else
#include <unistd.h>
#endif

namespace {

std::vector<std::string> arguments(int argc, char** argv) {
  std::vector<std::string> args;
#ifdef _WIN32
  // The wide command line, so paths with any characters arrive intact, as UTF-8.
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide && i < count; ++i) {
    int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
    std::string s(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, s.data(), n, nullptr, nullptr);
    args.push_back(s);
  }
  LocalFree(wide);
#else
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
#endif
  return args;
}

// A conversion stopped by Ctrl-C or a termination request leaves no temporary file behind.
extern "C" void onStop(int signal) {
  tv::removeInterruptedTemporaries();
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGINT, onStop);
  std::signal(SIGTERM, onStop);
#ifdef _WIN32
  std::signal(SIGBREAK, onStop);
#else
  std::signal(SIGHUP, onStop);
#endif
#ifdef _WIN32
  SetConsoleOutputCP(CP_UTF8);
  const bool terminal = _isatty(_fileno(stderr)) != 0;
#else
  const bool terminal = isatty(2) != 0;
#endif
  return tv::cli::runCommandLine(arguments(argc, argv), std::cout, std::cerr, terminal);
}
