// Audio the user did not change comes back from the editor exactly, and audio the editor can no
// longer read is never saved as silence.
#include <cstring>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "WavFiles.h"

using namespace e2e;

namespace {

// A 16-bit stereo WAV that sits on both rails: a full-scale square (-32768 and +32767), then noise
// clipped hard, then the most negative code alone.
std::string railsWav(uint32_t frames) {
  std::vector<int16_t> samples;
  uint32_t seed = 12345;
  for (uint32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      int32_t v;
      if (i < frames / 3) {
        v = (i / 40) % 2 ? -32768 : 32767;
      } else if (i < 2 * frames / 3) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<int32_t>((seed >> 8) % 200000) - 100000;
        v = v > 32767 ? 32767 : v < -32768 ? -32768 : v;
      } else {
        v = -32768;
      }
      samples.push_back(static_cast<int16_t>(v));
    }
  }
  return pcm16WavBytes(44100, 2, samples);
}

// Asks the running editor to save its active document under `path`, as a second start would.
void saveAs(HWND frame, const std::wstring& path) {
  std::vector<uint8_t> rec(33284, 0);
  rec[0] = 3;
  const std::string p = utf8Of(path);
  std::memcpy(rec.data() + 264, "-saveas", 7);
  std::memcpy(rec.data() + 524, p.data(), p.size());
  EXPECT_EQ(sendCopyData(frame, rec.data(), 33284), TRUE);
}

bool waitFileSize(const std::wstring& path, size_t size, DWORD ms = 20000) {
  for (DWORD waited = 0; waited < ms; waited += 100) {
    if (readFile(path).size() == size) return true;
    Sleep(100);
  }
  return false;
}

}  // namespace

TEST_F(EditorTest, UntouchedAudioSavesBitForBit) {
  const std::wstring in = scratchFolder() + L"\\rails.wav";
  const std::string original = railsWav(3 * 44100);
  ASSERT_TRUE(writeFile(in, original));
  HWND frame = startEditor(L"\"" + in + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  const std::wstring out = scratchFolder() + L"\\rails-saved.wav";
  DeleteFileW(out.c_str());
  saveAs(frame, out);
  ASSERT_TRUE(waitFileSize(out, original.size() + 2)) << "the saved file never reached its size";
  const std::string saved = readFile(out);
  // Our header is 46 bytes, the fixture's 44: the samples must be the same, every one.
  EXPECT_TRUE(saved.compare(46, std::string::npos, original, 44, std::string::npos) == 0)
      << "the samples changed on the way through the editor";
}

TEST_F(EditorTest, ASaveWhoseBlocksAreGoneFailsAndKeepsTheFile) {
  const std::wstring in = scratchFolder() + L"\\lost.wav";
  const std::string original = railsWav(44100);
  ASSERT_TRUE(writeFile(in, original));
  HWND frame = startEditor(L"\"" + in + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  settle(500);
  // The document's sample files are lost from the working folder (emptied by a cleaner, a disk
  // fault…; the editor may hold them open, so they are cut rather than deleted).
  int removed = 0;
  WIN32_FIND_DATAW fd;
  HANDLE dirs = FindFirstFileW((appDataFolder() + L"\\tv-*").c_str(), &fd);
  ASSERT_NE(dirs, INVALID_HANDLE_VALUE);
  do {
    const std::wstring folder = appDataFolder() + L"\\" + fd.cFileName;
    WIN32_FIND_DATAW f;
    HANDLE files = FindFirstFileW((folder + L"\\*.aud").c_str(), &f);
    if (files == INVALID_HANDLE_VALUE) continue;
    do {
      HANDLE h = CreateFileW((folder + L"\\" + f.cFileName).c_str(), GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, TRUNCATE_EXISTING, 0, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        ++removed;
        CloseHandle(h);
      }
    } while (FindNextFileW(files, &f));
    FindClose(files);
  } while (FindNextFileW(dirs, &fd));
  FindClose(dirs);
  ASSERT_GT(removed, 0);

  // Saving over the file itself: the message says why, and the file is as it was.
  command(frame, IDM_SAVE);  // posted: the message box comes inside the command
  HWND box = waitDialog(L"Erreur");
  ASSERT_NE(box, nullptr);
  EXPECT_NE(messageBoxText(box).find("ne peut plus être lue"), std::string::npos) << messageBoxText(box);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitGone(box));
  settle(300);
  EXPECT_EQ(readFile(in), original);
  EXPECT_EQ(query(frame, kQueryModified), 0);  // nothing was saved, nothing changed
}
