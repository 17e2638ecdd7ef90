// Starts one Windows command line exactly as given (CreateProcess; standard handles inherited, as
// the editor's pipe encoders get theirs), waits for it and exits with its exit code. Lets the test
// scripts run the editor's codec command lines unchanged under Wine:
//   runline.exe "\"C:\path\flac.exe\" -d -f -o \"out.wav\" \"in.flac\""
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: runline \"command line\"\n");
    return 125;
  }
  std::string line = argv[1];
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
    std::fprintf(stderr, "runline: cannot start (error %lu): %s\n", GetLastError(), line.c_str());
    return 126;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}
