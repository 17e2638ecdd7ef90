// Child processes natively: posix_spawn of the split command line. The child gets the read end of
// a pipe (or /dev/null) as its input, /dev/null as its output and errors (the hidden console of
// the Windows build), no other descriptor, default signal handling and a process group of its
// own, so terminate() also ends whatever a script started.
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/Process.h"

extern char** environ;

namespace tv {

namespace {

class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

class SpawnActions {
 public:
  SpawnActions() { ok = posix_spawn_file_actions_init(&actions) == 0; }
  ~SpawnActions() {
    if (ok) posix_spawn_file_actions_destroy(&actions);
  }
  posix_spawn_file_actions_t actions;
  bool ok;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ok = posix_spawnattr_init(&attributes) == 0; }
  ~SpawnAttributes() {
    if (ok) posix_spawnattr_destroy(&attributes);
  }
  posix_spawnattr_t attributes;
  bool ok;
};

// A write into a pipe whose reader has gone raises SIGPIPE, which would end this process: the
// signal is blocked in this thread for the write and a pending one it caused is taken away.
class SigPipeGuard {
 public:
  SigPipeGuard() {
    sigemptyset(&set_);
    sigaddset(&set_, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    pthread_sigmask(SIG_BLOCK, &set_, &old_);
  }
  ~SigPipeGuard() {
    if (raised && !wasPending_) {
      const timespec none{0, 0};
      while (sigtimedwait(&set_, nullptr, &none) < 0 && errno == EINTR) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  bool raised = false;

 private:
  sigset_t set_, old_;
  bool wasPending_ = false;
};

int64_t millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

class PosixChild final : public ChildProcess {
 public:
  PosixChild(pid_t pid, int input) : pid_(pid), input_(input) {}

  ~PosixChild() override {
    input_.reset();
    if (!ended_) {
      terminate();
      reap(true);
    }
  }

  void detach() override { ended_ = true; }

  int64_t writeInput(const uint8_t* data, size_t size, int timeoutMs) override {
    if (input_.get() < 0) return -1;
    const auto start = std::chrono::steady_clock::now();
    SigPipeGuard guard;
    size_t done = 0;
    while (done < size) {
      const ssize_t w = ::write(input_.get(), data + done, size - done);
      if (w > 0) {
        done += static_cast<size_t>(w);
        continue;
      }
      if (w < 0 && errno == EINTR) continue;
      if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        const int64_t left = int64_t{timeoutMs} - millisecondsSince(start);
        if (left <= 0) break;
        pollfd p{input_.get(), POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>(left));
        continue;
      }
      guard.raised = w < 0 && errno == EPIPE;
      input_.reset();  // broken: the child ended or closed its input
      return done > 0 ? static_cast<int64_t>(done) : -1;
    }
    return static_cast<int64_t>(done);
  }

  void closeInput() override { input_.reset(); }

  bool wait(int timeoutMs) override {
    if (ended_) return true;
    const auto start = std::chrono::steady_clock::now();
    int pause = 1;
    for (;;) {
      if (reap(false)) return true;
      const int64_t left = int64_t{timeoutMs} - millisecondsSince(start);
      if (left <= 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(pause, left)));
      pause = std::min(pause * 2, 10);
    }
  }

  int exitCode() const override { return code_; }

  void terminate() override {
    // The whole group: a script's own children go with it. The group outlives its leader until
    // the leader is reaped, so this never reaches a stranger.
    if (!ended_) ::kill(-pid_, SIGKILL);
  }

 private:
  bool reap(bool block) {
    int status = 0;
    for (;;) {
      const pid_t r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
      if (r == 0) return false;
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        code_ = -1;  // reaped elsewhere: the code is lost
      } else if (WIFEXITED(status)) {
        code_ = WEXITSTATUS(status);
      } else if (WIFSIGNALED(status)) {
        code_ = 128 + WTERMSIG(status);
      } else {
        continue;  // stopped or continued: not an end
      }
      ended_ = true;
      return true;
    }
  }

  pid_t pid_;
  Descriptor input_;
  bool ended_ = false;
  int code_ = -1;
};

StartFailure failureOf(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return StartFailure::NotFound;
    case EACCES:
    case EPERM:
      return StartFailure::AccessDenied;
    case ENOEXEC:
    case EISDIR:
      return StartFailure::NotAProgram;
    case EAGAIN:
    case ENOMEM:
    case EMFILE:
    case ENFILE:
      return StartFailure::NoResources;
    default:
      return StartFailure::Other;
  }
}

std::unique_ptr<ChildProcess> fail(const std::string& commandLine, int error, std::string* message) {
  if (message) *message = startFailureMessage(commandLine, failureOf(error), error);
  return nullptr;
}

}  // namespace

std::unique_ptr<ChildProcess> startProcess(const std::string& commandLine, const ProcessOptions& options,
                                           std::string* error) {
  std::vector<std::string> args = splitCommandLine(commandLine);
  if (args.empty() || args[0].empty()) return fail(commandLine, ENOENT, error);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  Descriptor readEnd, writeEnd;
  if (options.pipeInput) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(commandLine, errno, error);
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    // The write end never blocks, so writeInput can give up after its time-out.
    ::fcntl(writeEnd.get(), F_SETFL, ::fcntl(writeEnd.get(), F_GETFL) | O_NONBLOCK);
    // Keep the read end clear of 0-2, which the child's actions below reopen.
    if (readEnd.get() < 3) {
      int moved = ::fcntl(readEnd.get(), F_DUPFD_CLOEXEC, 3);
      if (moved < 0) return fail(commandLine, errno, error);
      readEnd.reset(moved);
    }
  }

  SpawnActions fa;
  SpawnAttributes sa;
  if (!fa.ok || !sa.ok) return fail(commandLine, ENOMEM, error);
  if (options.pipeInput)
    posix_spawn_file_actions_adddup2(&fa.actions, readEnd.get(), 0);
  else
    posix_spawn_file_actions_addopen(&fa.actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa.actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa.actions, 1, 2);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  posix_spawn_file_actions_addclosefrom_np(&fa.actions, 3);  // whatever was not close-on-exec
#endif

  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD, SIGALRM, SIGUSR1, SIGUSR2})
    sigaddset(&defaults, s);
  posix_spawnattr_setsigmask(&sa.attributes, &none);
  posix_spawnattr_setsigdefault(&sa.attributes, &defaults);
  posix_spawnattr_setpgroup(&sa.attributes, 0);
  posix_spawnattr_setflags(&sa.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  pid_t pid = 0;
  const bool searchPath = args[0].find('/') == std::string::npos;
  const int r = searchPath ? posix_spawnp(&pid, argv[0], &fa.actions, &sa.attributes, argv.data(), environ)
                           : posix_spawn(&pid, argv[0], &fa.actions, &sa.attributes, argv.data(), environ);
  if (r != 0) return fail(commandLine, r, error);
  readEnd.reset();  // the child's copy is the only one left: its end closes the pipe
  return std::make_unique<PosixChild>(pid, writeEnd.release());
}

}  // namespace tv
