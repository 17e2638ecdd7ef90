// Times opening a file in the running editor as a user's second start does: `trelvox FILE` hands
// the file over to the editor already running (warm), which loads it into a document window. The
// time runs from that second start to the moment the editor holds one more document, of the
// file's whole length, with no task running and nothing of the new window left to paint. The
// editor must be the test build (it answers the queries that say so); the document is closed
// again afterwards, so runs can follow each other.
//
// Usage: tv_open_bench EDITOR FILE FRAMES   (prints the seconds, or a reason and exit status 2)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "core/CommandIds.h"

namespace {

// The test build's query message and the ones used here (see tests/e2e/TestQuery.h).
constexpr int kQueryDocumentCount = 6;
constexpr int kQueryLength = 9;
constexpr int kQueryBusy = 10;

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

double seconds(const LARGE_INTEGER& a, const LARGE_INTEGER& b, const LARGE_INTEGER& f) {
  return double(b.QuadPart - a.QuadPart) / double(f.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tv_open_bench EDITOR FILE FRAMES\n");
    return 2;
  }
  const LRESULT frames = static_cast<LRESULT>(std::wcstoll(argv[3], nullptr, 10));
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
  LARGE_INTEGER freq, t0, t1;
  QueryPerformanceFrequency(&freq);
  QueryPerformanceCounter(&t0);
  if (!CreateProcessW(argv[1], line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "the second start failed (%lu)\n", GetLastError());
    return 2;
  }
  bool done = false;
  for (;;) {
    QueryPerformanceCounter(&t1);
    if (seconds(t0, t1, freq) > 300) break;
    if (query(frame, kQueryDocumentCount) > before && query(frame, kQueryLength) == frames && query(frame, kQueryBusy) == 0 &&
        painted(frame)) {
      done = true;
      break;
    }
    Sleep(2);
  }
  WaitForSingleObject(pi.hProcess, 30000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  if (!done) {
    std::fprintf(stderr, "the document did not come within 300 s\n");
    return 2;
  }
  std::printf("%.3f\n", seconds(t0, t1, freq));
  // Close it (unmodified: no question) and wait until it is gone.
  SendMessageW(frame, WM_COMMAND, IDM_CLOSE, 0);
  for (int i = 0; i < 5000 && query(frame, kQueryDocumentCount) > before; ++i) Sleep(2);
  return 0;
}
