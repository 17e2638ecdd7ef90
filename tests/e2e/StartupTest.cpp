#include <cstring>

#include "EditorFixture.h"

using namespace e2e;

namespace {
std::wstring quoted(const std::wstring& p) { return L"\"" + p + L"\""; }
}  // namespace

TEST_F(EditorTest, FirstStartShowsFrameAndSplashAndExitClosesIt) {
  Started first = start(L"");
  ASSERT_NE(first.process, nullptr);
  HWND frame = waitFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(windowPid(frame), first.pid);  // no arguments: no restart
  EXPECT_EQ(text(frame), "Trelvox");
  HWND splash = waitWindow(L"LAW", L"", 5000);
  ASSERT_NE(splash, nullptr);
  settle(1500);
  screenshot(L"splash");
  EXPECT_TRUE(childTitles(frame).empty());

  // A second start without arguments brings the frame forward and shows the splash there again.
  PostMessageW(splash, WM_LBUTTONDOWN, 0, 0);
  EXPECT_TRUE(waitGone(splash));
  Started plain = start(L"");
  EXPECT_TRUE(waitExit(plain.process, 20000));
  EXPECT_NE(waitWindow(L"LAW", L"", 5000), nullptr);
  EXPECT_EQ(findFrame(), frame);
  CloseHandle(plain.process);

  // "-exit" from a second start: handed over, the running editor asks nothing and ends.
  Started second = start(L"-exit");
  EXPECT_TRUE(waitExit(second.process, 20000));
  EXPECT_TRUE(waitExit(first.process, 20000));
  EXPECT_EQ(findFrame(), nullptr);
  CloseHandle(second.process);
  CloseHandle(first.process);
}

TEST_F(EditorTest, PathRestartsOnceThenHandOffsOpenOrActivate) {
  const std::wstring a = writeWav(L"alpha.wav", 8000, 16000);
  const std::wstring b = writeWav(L"beta.wav", 11025, 5000);
  Started first = start(quoted(a));
  ASSERT_NE(first.process, nullptr);
  EXPECT_TRUE(waitExit(first.process, 20000)) << "the first start restarts itself with -block and ends";
  HWND frame = waitFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_NE(windowPid(frame), first.pid);
  EXPECT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  EXPECT_EQ(childTitles(frame), std::vector<std::string>{"alpha.wav"});
  EXPECT_EQ(waitWindow(L"LAW", L"", 0), nullptr) << "an opened file shows no splash";
  EXPECT_EQ(query(frame, kQueryLength), 16000);
  EXPECT_NE(static_cast<UINT>(query(frame, kQueryMenuState, IDM_RECENT_FIRST)), 0xFFFFFFFFu) << "the opened file heads the recent files";
  EXPECT_EQ(readSetting(L"Recent", L"RecentFile 1"), utf8Of(a));

  // A second start with the same path only activates it; another path opens beside it.
  Started again = start(quoted(a));
  EXPECT_TRUE(waitExit(again.process, 20000));
  EXPECT_EQ(query(frame, kQueryDocumentCount), 1);
  Started other = start(quoted(b));
  EXPECT_TRUE(waitExit(other.process, 20000));
  EXPECT_EQ(waitQuery(frame, kQueryDocumentCount, 2), 2);
  EXPECT_EQ(findFrame(), frame);
  screenshot(L"two-documents");

  // A relative path means the caller's folder, not the program's: it names the open alpha.wav,
  // which becomes the active document again (beta.wav, 5000 frames, was active).
  ASSERT_EQ(query(frame, kQueryLength), 5000);
  Started relative = start(L"alpha.wav", scratchFolder());
  EXPECT_TRUE(waitExit(relative.process, 20000));
  EXPECT_EQ(query(frame, kQueryDocumentCount), 2);
  EXPECT_EQ(waitQuery(frame, kQueryLength, 16000), 16000) << "the relative path did not reach alpha.wav";

  // "-saveas" through the hand-off writes the active document.
  const std::wstring out = scratchFolder() + L"\\saved-by-handoff.wav";
  DeleteFileW(out.c_str());
  Started save = start(L"-saveas " + quoted(out));
  EXPECT_TRUE(waitExit(save.process, 30000));
  // The running editor answered at once and saves afterwards.
  std::string written;
  for (DWORD until = GetTickCount() + 20000; GetTickCount() < until; Sleep(100)) {
    if (query(frame, kQueryBusy) != 0) continue;
    written = readFile(out);
    if (written.size() >= 44 + 32000) break;
  }
  ASSERT_GE(written.size(), 44u + 32000u);
  EXPECT_EQ(written.substr(0, 4), "RIFF");
  // The active document, alpha.wav, sample for sample (its data ends the file).
  std::string alpha;
  for (int32_t i = 0; i < 16000; ++i) {
    const auto v = static_cast<uint16_t>(fixtureSample(i));
    alpha.push_back(static_cast<char>(v & 0xFF));
    alpha.push_back(static_cast<char>(v >> 8));
  }
  EXPECT_TRUE(written.substr(written.size() - alpha.size()) == alpha) << "not the active document's samples";
  for (HANDLE h : {first.process, again.process, other.process, relative.process, save.process}) CloseHandle(h);
}

TEST_F(EditorTest, MalformedHandOffsDoNoHarm) {
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  std::vector<uint8_t> rec(33284, 0);
  // Wrong sizes.
  EXPECT_EQ(sendCopyData(frame, rec.data(), 33283), FALSE);
  EXPECT_EQ(sendCopyData(frame, rec.data(), 100), FALSE);
  EXPECT_EQ(sendCopyData(frame, nullptr, 0), FALSE);
  // Count -1.
  std::memset(rec.data(), 0xFF, 4);
  EXPECT_EQ(sendCopyData(frame, rec.data(), 33284), FALSE);
  // Count 1000 and no terminator in any slot: cut arguments, refused.
  std::memset(rec.data() + 4, 'z', rec.size() - 4);
  rec[0] = 0xE8; rec[1] = 0x03; rec[2] = 0; rec[3] = 0;
  EXPECT_EQ(sendCopyData(frame, rec.data(), 33284), FALSE);
  // Count 1000 with every slot terminated: the first 128 arguments, none of them a file.
  for (int i = 0; i < 128; ++i) rec[4 + i * 260 + 259] = 0;
  EXPECT_EQ(sendCopyData(frame, rec.data(), 33284), TRUE);
  settle();
  EXPECT_EQ(findFrame(), frame);
  EXPECT_EQ(query(frame, kQueryDocumentCount), 0);
  // Still answering, and a good record after them works.
  const std::wstring a = writeWav(L"gamma.wav", 8000, 800);
  std::vector<uint8_t> good(33284, 0);
  good[0] = 2;
  std::string path = utf8Of(a);
  std::memcpy(good.data() + 4, "x.exe", 5);
  std::memcpy(good.data() + 4 + 260, path.data(), path.size());
  EXPECT_EQ(sendCopyData(frame, good.data(), 33284), TRUE);
  EXPECT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  EXPECT_EQ(childTitles(frame), std::vector<std::string>{"gamma.wav"});
}

namespace {

struct HandOff {
  HWND frame;
  std::vector<uint8_t> record;
  LRESULT result = 0;
};

DWORD WINAPI sendHandOff(LPVOID p) {
  auto* h = static_cast<HandOff*>(p);
  h->result = sendCopyData(h->frame, h->record.data(), static_cast<DWORD>(h->record.size()));
  return 0;
}

}  // namespace

// What arrives while a modal dialog runs waits for it: a hand-off opens its file afterwards, a close
// request closes afterwards, and nothing changes under the dialog.
TEST_F(EditorTest, HandOffsAndClosesWaitForAModalDialog) {
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  command(frame, IDM_OPTIONS);
  HWND sheet = waitDialog(L"Options");
  ASSERT_NE(sheet, nullptr);
  const std::wstring a = writeWav(L"waiting.wav", 8000, 800);
  HandOff h{frame, std::vector<uint8_t>(33284, 0)};
  h.record[0] = 2;
  const std::string p = utf8Of(a);
  std::memcpy(h.record.data() + 264, p.data(), p.size());
  HANDLE t = CreateThread(nullptr, 0, &sendHandOff, &h, 0, nullptr);
  EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
  CloseHandle(t);
  EXPECT_EQ(h.result, TRUE);
  PostMessageW(frame, WM_CLOSE, 0, 0);
  settle(500);
  EXPECT_EQ(query(frame, kQueryDocumentCount), 0);
  EXPECT_TRUE(IsWindow(sheet));
  EXPECT_EQ(findFrame(), frame);

  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, windowPid(frame));
  ASSERT_NE(process, nullptr);
  PostMessageW(sheet, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(waitGone(sheet));
  // The file opens, then the close request runs: nothing is modified, so the editor ends.
  EXPECT_TRUE(waitExit(process, 15000));
  CloseHandle(process);
  const std::string recent = readSetting(L"Recent", L"RecentFile 1");
  EXPECT_EQ(recent, p) << "the handed-over file was opened (and listed) before the editor closed";
}

// A close request that arrives while a load runs cancels the load first, then closes.
TEST_F(EditorTest, CloseDuringALoadCancelsItFirst) {
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  const std::wstring big = writeWav(L"big.wav", 44100, 20 * 1000 * 1000);
  HandOff h{frame, std::vector<uint8_t>(33284, 0)};
  h.record[0] = 2;
  const std::string p = utf8Of(big);
  std::memcpy(h.record.data() + 264, p.data(), p.size());
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, windowPid(frame));
  ASSERT_NE(process, nullptr);
  HANDLE t = CreateThread(nullptr, 0, &sendHandOff, &h, 0, nullptr);
  const DWORD until = GetTickCount() + 10000;
  LRESULT busy = 0;
  while (GetTickCount() < until && (busy = query(frame, kQueryBusy)) <= 0) Sleep(10);
  ASSERT_GT(busy, 0) << "the load did not show as a running task";
  PostMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForSingleObject(t, 20000), WAIT_OBJECT_0);
  CloseHandle(t);
  EXPECT_TRUE(waitExit(process, 20000));
  CloseHandle(process);
  EXPECT_EQ(readSetting(L"Recent", L"RecentFile 1"), "<absent>") << "the cancelled load opened nothing";
  DeleteFileW(big.c_str());
}

// A command line whose last quote swallows what follows (a folder ending in \") restarts once and
// no more.
TEST_F(EditorTest, SwallowedBlockRestartsOnlyOnce) {
  Started first = start(L"\"" + scratchFolder() + L"\\\"");
  ASSERT_NE(first.process, nullptr);
  EXPECT_TRUE(waitExit(first.process, 20000));
  HWND frame = waitFrame();
  ASSERT_NE(frame, nullptr);
  const DWORD pid = windowPid(frame);
  EXPECT_NE(pid, first.pid);
  Sleep(3000);
  EXPECT_EQ(findFrame(), frame);
  EXPECT_EQ(windowPid(frame), pid);
  CloseHandle(first.process);
}
