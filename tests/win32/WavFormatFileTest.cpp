// "WavCodec.wff" while another program holds it: reading waits up to 100 ms for it.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "core/win32/WideText.h"
#include "formats/WavFormatStore.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

// Holds the file open without sharing for `ms`, as a writer in another instance would.
// Holds the file open without sharing for `ms`, or until `release` is set when it is given.
std::thread holdFile(const std::string& path, DWORD ms, HANDLE* opened, HANDLE release = nullptr) {
  *opened = CreateFileW(wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE h = *opened;
  return std::thread([h, ms, release] {
    if (release) WaitForSingleObject(release, ms);
    else Sleep(ms);
    CloseHandle(h);
  });
}

}  // namespace

TEST(WavFormatFile, ReadingWaitsBrieflyForAnotherWriter) {
  tvtest::ScratchDir dir;
  const WavFormat stored = WavFormat::pcm(22050, 1, 8);
  ASSERT_TRUE(storeWavFormatIn(dir.path(), stored));
  const std::string path = dir.file("WavCodec.wff");

  HANDLE h = nullptr;
  std::thread briefly = holdFile(path, 20, &h);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  WavFormat got;
  EXPECT_TRUE(loadWavFormatFrom(dir.path(), got));  // released within the 100 ms
  briefly.join();
  EXPECT_EQ(got.bytes, stored.bytes);

  // A writer that keeps the file: the reader gives up while it is still held (the holder lets go
  // after 60 s at the latest, so a reader that waited for it would read the format and fail here).
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread long_ = holdFile(path, 60000, &h, release);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  const DWORD start = GetTickCount();
  WavFormat untouched = WavFormat::pcm(8000, 2, 16);
  EXPECT_FALSE(loadWavFormatFrom(dir.path(), untouched));  // given up after about 100 ms
  const DWORD waited = GetTickCount() - start;
  SetEvent(release);
  long_.join();
  CloseHandle(release);
  EXPECT_GE(waited, 90u);  // it did wait a little first
  EXPECT_EQ(untouched.bytes, WavFormat::pcm(8000, 2, 16).bytes);
}
