// Child processes: the codec programs the load and save paths run (decoders writing a file,
// encoders reading 16-bit PCM on their standard input). The child gets a hidden console of its
// own and inherits no handle but its input pipe; on Windows it is started with CreateProcess, in
// native builds (the command-line tool and the tests) with posix_spawn after splitting the line
// the way Windows programs split theirs (splitCommandLine), so the same command lines run both.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tv {

struct ProcessOptions {
  bool pipeInput = false;  // the child reads its standard input from a pipe the parent writes
  bool showWindow = false;  // a program the user works with (Windows: shown normally, not hidden)
};

class ChildProcess {
 public:
  // Terminates a child that is still running and closes every handle.
  virtual ~ChildProcess() = default;
  // Writes up to `size` bytes into the child's input pipe, waiting at most `timeoutMs` for room.
  // Returns the bytes taken (0 when the pipe stayed full), or -1 when the pipe is broken (the
  // child ended or closed its input).
  virtual int64_t writeInput(const uint8_t* data, size_t size, int timeoutMs) = 0;
  // The child sees the end of its input.
  virtual void closeInput() = 0;
  // Waits up to `timeoutMs` for the child to end; true once it has.
  virtual bool wait(int timeoutMs) = 0;
  // The child's exit code once wait() has returned true.
  virtual int exitCode() const = 0;
  virtual void terminate() = 0;
  // Lets the child run on after this object goes (a program the user works with).
  virtual void detach() {}
};

// Starts `commandLine` (Windows quoting: the program's path in double quotes, then its
// arguments). Null when the program cannot be started; *error then says why, in French.
// Natively the child runs in a process group of its own (what terminate() ends) with its output
// and errors going nowhere, as they would into the hidden console on Windows; its input is the
// pipe, or nothing.
std::unique_ptr<ChildProcess> startProcess(const std::string& commandLine, const ProcessOptions& options,
                                           std::string* error = nullptr);

// The arguments of a Windows command line, split as CommandLineToArgvW splits them (quotes,
// backslashes before quotes, the program name's simpler rule).
std::vector<std::string> splitCommandLine(const std::string& commandLine);

// The program a command line starts, as messages name it: its file name without folder or ".exe".
std::string programName(const std::string& commandLine);

// Why a program could not be started, in the words both platforms' startProcess use.
enum class StartFailure { NotFound, AccessDenied, NotAProgram, NoResources, Other };
std::string startFailureMessage(const std::string& commandLine, StartFailure why, int systemCode);

}  // namespace tv
