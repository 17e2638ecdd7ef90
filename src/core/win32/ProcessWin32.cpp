// Child processes on Windows: CreateProcess with a new console that stays hidden. An encoder's
// input is an anonymous pipe of 65536 bytes whose read end alone is inheritable; the child gets it
// as its standard input, and its output and errors are the program's own. Anonymous pipes have no
// time-outs, so a small writer thread does the blocking writes from a bounded buffer: writeInput
// only waits, for at most its time-out, for room in that buffer.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Process.h"
#include "core/win32/Handles.h"
#include "core/win32/WideText.h"

namespace tv {

namespace {

constexpr DWORD kPipeBytes = 65536;
constexpr size_t kBufferBytes = 65536;

// What the caller's thread and the writer thread share.
struct InputQueue {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<uint8_t> pending;  // bytes taken by writeInput, not yet given to the pipe
  bool closing = false;          // closeInput: deliver what is pending, then close the pipe
  bool stop = false;             // the object goes: close the pipe now
  bool broken = false;           // a write failed: the child ended or closed its input
  UniqueHandle pipe;             // the write end; only the writer thread uses and closes it
};

DWORD WINAPI writerMain(void* param) {
  InputQueue& q = *static_cast<InputQueue*>(param);
  std::vector<uint8_t> chunk;
  for (;;) {
    {
      std::unique_lock<std::mutex> hold(q.lock);
      q.changed.wait(hold, [&] { return q.stop || q.closing || !q.pending.empty(); });
      if (q.stop || q.pending.empty()) break;  // stopped, or closing with everything delivered
      chunk.swap(q.pending);
    }
    q.changed.notify_all();  // room again for writeInput
    size_t done = 0;
    while (done < chunk.size()) {
      DWORD written = 0;
      const DWORD ask = static_cast<DWORD>(std::min<size_t>(chunk.size() - done, kPipeBytes));
      if (!WriteFile(q.pipe.get(), chunk.data() + done, ask, &written, nullptr) || written == 0) break;
      done += written;
    }
    const bool failed = done < chunk.size();
    chunk.clear();
    if (failed) {
      {
        std::lock_guard<std::mutex> hold(q.lock);
        q.broken = true;
        q.pending.clear();
      }
      q.changed.notify_all();
      break;
    }
  }
  q.pipe.reset();  // the child sees the end of its input
  return 0;
}

class Win32Child final : public ChildProcess {
 public:
  Win32Child(HANDLE process, std::unique_ptr<InputQueue> queue, HANDLE writer)
      : process_(process), queue_(std::move(queue)), writer_(writer) {}

  ~Win32Child() override {
    if (!ended_) {
      TerminateProcess(process_.get(), 1);
      WaitForSingleObject(process_.get(), 5000);
    }
    stopWriter(queue_.get(), writer_);
  }

  void detach() override { ended_ = true; }

  int64_t writeInput(const uint8_t* data, size_t size, int timeoutMs) override {
    if (!queue_) return -1;
    InputQueue& q = *queue_;
    std::unique_lock<std::mutex> hold(q.lock);
    if (q.broken || q.closing) return -1;
    q.changed.wait_for(hold, std::chrono::milliseconds(std::max(timeoutMs, 0)),
                       [&] { return q.broken || q.pending.size() < kBufferBytes; });
    if (q.broken) return -1;
    const size_t take = std::min(size, kBufferBytes - std::min(kBufferBytes, q.pending.size()));
    if (take == 0) return 0;
    q.pending.insert(q.pending.end(), data, data + take);
    hold.unlock();
    q.changed.notify_all();
    return static_cast<int64_t>(take);
  }

  void closeInput() override {
    if (!queue_) return;
    {
      std::lock_guard<std::mutex> hold(queue_->lock);
      queue_->closing = true;
    }
    queue_->changed.notify_all();
  }

  bool wait(int timeoutMs) override {
    if (ended_) return true;
    if (WaitForSingleObject(process_.get(), static_cast<DWORD>(std::max(timeoutMs, 0))) != WAIT_OBJECT_0)
      return false;
    DWORD code = 0;
    code_ = GetExitCodeProcess(process_.get(), &code) ? static_cast<int>(code) : -1;
    ended_ = true;
    return true;
  }

  int exitCode() const override { return code_; }

  void terminate() override {
    if (!ended_) TerminateProcess(process_.get(), 1);
  }

  // Ends the writer thread: at once when the child is gone (its writes fail), else by cancelling
  // a write that a child holding the pipe without reading keeps blocked.
  static void stopWriter(InputQueue* q, UniqueHandle& writer) {
    if (!q || !writer) return;
    {
      std::lock_guard<std::mutex> hold(q->lock);
      q->stop = true;
    }
    q->changed.notify_all();
    if (WaitForSingleObject(writer.get(), 2000) == WAIT_TIMEOUT) {
      using CancelIo = BOOL(WINAPI*)(HANDLE);
      auto cancel = reinterpret_cast<CancelIo>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "CancelSynchronousIo")));
      while (cancel && WaitForSingleObject(writer.get(), 100) == WAIT_TIMEOUT) cancel(writer.get());
      WaitForSingleObject(writer.get(), INFINITE);
    }
    writer.reset();
  }

 private:
  UniqueHandle process_;
  std::unique_ptr<InputQueue> queue_;  // null when the child has no input pipe
  UniqueHandle writer_;
  bool ended_ = false;
  int code_ = -1;
};

StartFailure failureOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
      return StartFailure::NotFound;
    case ERROR_ACCESS_DENIED:
      return StartFailure::AccessDenied;
    case ERROR_BAD_EXE_FORMAT:
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:
    case ERROR_DIRECTORY:
      return StartFailure::NotAProgram;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
      return StartFailure::NoResources;
    default:
      return StartFailure::Other;
  }
}

std::unique_ptr<ChildProcess> fail(const std::string& commandLine, DWORD error, std::string* message) {
  if (message) *message = startFailureMessage(commandLine, failureOf(error), static_cast<int>(error));
  return nullptr;
}

}  // namespace

std::unique_ptr<ChildProcess> startProcess(const std::string& commandLine, const ProcessOptions& options,
                                           std::string* error) {
  std::wstring text = wide(commandLine);
  std::vector<wchar_t> line(text.begin(), text.end());
  line.push_back(L'\0');  // CreateProcessW may write into the line

  STARTUPINFOW si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = options.showWindow ? SW_SHOWNORMAL : SW_HIDE;

  UniqueHandle readEnd, writer;
  std::unique_ptr<InputQueue> queue;
  if (options.pipeInput) {
    SECURITY_ATTRIBUTES inheritable = {sizeof inheritable, nullptr, TRUE};
    HANDLE r = nullptr, w = nullptr;
    if (!CreatePipe(&r, &w, &inheritable, kPipeBytes)) return fail(commandLine, GetLastError(), error);
    readEnd.reset(r);
    UniqueHandle inheritableWrite(w);
    queue = std::make_unique<InputQueue>();
    HANDLE own = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), w, GetCurrentProcess(), &own, 0, FALSE, DUPLICATE_SAME_ACCESS))
      return fail(commandLine, GetLastError(), error);
    queue->pipe.reset(own);
    inheritableWrite.reset();  // the child must not hold a write end, or it never sees the end
    writer.reset(CreateThread(nullptr, 0, writerMain, queue.get(), 0, nullptr));
    if (!writer) return fail(commandLine, GetLastError(), error);
    si.dwFlags |= STARTF_USESTDHANDLES;
    si.hStdInput = r;
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }

  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, options.pipeInput ? TRUE : FALSE, CREATE_NEW_CONSOLE,
                      nullptr, nullptr, &si, &pi)) {
    const DWORD code = GetLastError();
    Win32Child::stopWriter(queue.get(), writer);
    return fail(commandLine, code, error);
  }
  UniqueHandle thread(pi.hThread);  // never needed
  readEnd.reset();  // the child's copy is the only one left
  return std::make_unique<Win32Child>(pi.hProcess, std::move(queue), writer.release());
}

}  // namespace tv
