// Times opening a file in the running editor as a user's second start does: `trelvox FILE` hands
// the file over to the editor already running (warm), which loads it into a document window. Two
// ways to hand it over:
//   start  a second start of EDITOR, as the user does (Wine's process start counted in);
//   send   this process sends the very record a second start sends (WM_COPYDATA with the
//          encoded arguments: the editor's path and the file's), so the editor's own work is
//          timed apart from the start of a process.
// Two moments are timed from the hand-off: "shown", when the editor holds one more document of the
// file's whole length whose views have computed their columns, with nothing of its windows left to
// paint (the whole waveform drawn), and
// "loaded", when moreover no task runs any more (the load finished, the document usable). The
// editor must be the test build (it answers the queries that say so); the document is closed
// again afterwards, so runs can follow each other.
//
// Usage: tv_open_bench EDITOR FILE FRAMES [start|send]
// Prints "SHOWN LOADED" in seconds, or a reason and exit status 2.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include <vector>

#include "app/Handoff.h"
#include "core/CommandIds.h"

namespace {

// The test build's query message and the ones used here (see tests/e2e/TestQuery.h).
constexpr int kQueryDocumentCount = 6;
constexpr int kQueryLength = 9;
constexpr int kQueryBusy = 10;
constexpr int kQueryDrawnLength = 67;

LRESULT query(HWND frame, int what) {
  static const UINT msg = RegisterWindowMessageW(L"TrelvoxTestQuery");
  DWORD_PTR r = 0;
  if (!SendMessageTimeoutW(frame, msg, static_cast<WPARAM>(what), 0, SMTO_NORMAL, 10000, &r)) return -999;
  return static_cast<LRESULT>(r);
}

BOOL CALLBACK anyUpdate(HWND h, LPARAM found) {
  if (GetUpdateRect(h, nullptr, FALSE)) *reinterpret_cast<bool*>(found) = true;
  return TRUE;
}

// True once no window of the frame waits for painting (the new document's waveform included).
bool painted(HWND frame) {
  bool pending = GetUpdateRect(frame, nullptr, FALSE) != FALSE;
  EnumChildWindows(frame, anyUpdate, reinterpret_cast<LPARAM>(&pending));
  return !pending;
}

// The arguments as the second start encodes them: in the ANSI code page.
std::string ansi(const std::wstring& w) {
  const int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, w.c_str(), static_cast<int>(w.size()), out.data(), n, nullptr, nullptr);
  return out;
}

// Sends the hand-off record of `editor FILE` to the frame; true when the editor took it.
bool sendHandoff(HWND frame, const std::wstring& editor, const std::wstring& file) {
  std::vector<uint8_t> payload = tv::encodeHandoff({ansi(editor), ansi(file)});
  if (payload.empty()) return false;
  COPYDATASTRUCT cds = {0, tv::kHandoffBytes, payload.data()};
  DWORD_PTR accepted = 0;
  return SendMessageTimeoutW(frame, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, 60000, &accepted) &&
         accepted;
}

double seconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b, const LARGE_INTEGER& f) {
  return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tv_open_bench EDITOR FILE FRAMES [start|send]\n");
    return 2;
  }
  const LRESULT frames = static_cast<LRESULT>(std::wcstoll(argv[3], nullptr, 10));
  const bool send = argc > 4 && std::wcscmp(argv[4], L"send") == 0;
  HWND frame = FindWindowW(L"LMMWC", nullptr);
  if (!frame || query(frame, kQueryBusy) < 0) {
    std::fprintf(stderr, "no running test build of the editor\n");
    return 2;
  }
  const LRESULT before = query(frame, kQueryDocumentCount);
  std::wstring line = L"\"" + std::wstring(argv[1]) + L"\" \"" + argv[2] + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  LARGE_INTEGER freq, t0, shown{}, loaded{};
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t0);
  if (send) {
    if (!sendHandoff(frame, argv[1], argv[2])) {
      std::fprintf(stderr, "the editor did not take the hand-off\n");
      return 2;
    }
  } else if (!CreateProcessW(argv[1], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "the second start failed (%lu)\n", GetLastError());
    return 2;
  }
  bool isShown = false, done = false;
  for (;;) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    if (seconds(t0, now, freq) > 300) break;
    // While the load's task runs, the editor answers between chunks only: one query per poll, the
    // cheap window checks after it.
    if (!isShown && query(frame, kQueryDrawnLength) == frames && painted(frame) &&
        query(frame, kQueryDocumentCount) > before) {
      isShown = true;
      QueryPerformanceCounter(&shown);  // after the answer: the state held by then at the latest
    }
    if (isShown && query(frame, kQueryBusy) == 0 && painted(frame) && query(frame, kQueryLength) == frames) {
      QueryPerformanceCounter(&loaded);
      done = true;
      break;
    }
    Sleep(2);
  }
  if (!send) {
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  if (!done) {
    std::fprintf(stderr, "the document did not come within 300 s\n");
    return 2;
  }
  std::printf("%.3f %.3f\n", seconds(t0, shown, freq), seconds(t0, loaded, freq));
  // Close it (unmodified: no question) and wait until it is gone.
  SendMessageW(frame, WM_COMMAND, IDM_CLOSE, 0);
  for (int i = 0; i < 5000 && query(frame, kQueryDocumentCount) > before; ++i) Sleep(2);
  return 0;
}
