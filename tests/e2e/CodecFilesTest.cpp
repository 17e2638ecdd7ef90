// Compressed files through the codec programs registered in the test prefix: Save As MP3, Ogg
// and FLAC from the editor (the options dialog confirmed as it opens), the saved files opened
// again, files made by Debian's own tools and AAC files made by ffmpeg opened, and the failures a
// codec program can cause — exit code, no output, a hang the user cancels, a program that is not
// there.
#include <windows.h>
// after windows.h
#include <tlhelp32.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "app/Handoff.h"

using namespace e2e;

namespace {

constexpr int64_t kSourceFrames = 3 * 44100;  // codec-source.wav made by codecs/make_fixtures.sh

// The material of the fixture step, in the screenshot folder the check step reads afterwards.
std::wstring fixture(const std::wstring& name) { return shotFolder() + L"\\" + name; }

bool copyInto(const std::wstring& from, const std::wstring& to) { return CopyFileW(from.c_str(), to.c_str(), FALSE) != 0; }

// Opens a file in the running editor as a second start of the editor would.
void openInEditor(HWND frame, const std::wstring& path) {
  const std::vector<uint8_t> rec = tv::encodeHandoff({"trelvox-test.exe", utf8Of(path)});
  ASSERT_EQ(sendCopyData(frame, rec.data(), static_cast<DWORD>(rec.size())), TRUE);
}

// Waits until the editor has no task running (the save or load is over).
bool waitIdle(HWND frame, DWORD ms = 60000) {
  settle(300);
  return waitQuery(frame, kQueryBusy, 0, ms) == 0;
}

bool processRunning(const wchar_t* exe) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return false;
  PROCESSENTRY32W pe = {sizeof(pe)};
  bool found = false;
  for (BOOL ok = Process32FirstW(snap, &pe); ok && !found; ok = Process32NextW(snap, &pe))
    found = _wcsicmp(pe.szExeFile, exe) == 0;
  CloseHandle(snap);
  return found;
}

// Opens `path` and checks the new document's format.
void expectOpens(HWND frame, const std::wstring& path, int32_t rate, int channels, int64_t frames) {
  const LRESULT before = query(frame, kQueryDocumentCount);
  openInEditor(frame, path);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, before + 1, 60000), before + 1) << utf8Of(path) << " did not open";
  ASSERT_TRUE(waitIdle(frame));
  EXPECT_EQ(query(frame, kQueryRate), rate) << utf8Of(path);
  EXPECT_EQ(query(frame, kQueryChannels), channels) << utf8Of(path);
  EXPECT_EQ(query(frame, kQueryLength), frames) << utf8Of(path);
}

}  // namespace

TEST_F(EditorTest, CompressedSavesOpenAgainWithTheirFormat) {
  const std::wstring source = scratchFolder() + L"\\codec source.wav";
  ASSERT_TRUE(copyInto(fixture(L"codec-source.wav"), source)) << "the fixture step did not run";
  HWND frame = startEditor(L"\"" + source + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  struct Case {
    const wchar_t* ext;
    const wchar_t* options;
  } cases[] = {
      {L".flac", L"Paramètres de l'Encodeur Flac"},
      {L".ogg", L"Paramètres de l'Encodeur Ogg"},
      {L".mp3", L"Pamètres de l'Encodeur MP3"},
  };
  for (const Case& c : cases) {
    const std::wstring out = scratchFolder() + L"\\codec saved" + c.ext;
    DeleteFileW(out.c_str());
    saveAsThroughDialogs(frame, out, c.options);
    ASSERT_TRUE(waitIdle(frame)) << "the save never ended";
    ASSERT_GT(readFile(out).size(), 1000u) << utf8Of(out);
    EXPECT_EQ(query(frame, kQueryModified), 0);
    // For the check step: ffmpeg reads what the encoder wrote.
    EXPECT_TRUE(copyInto(out, fixture(std::wstring(L"codec-saved") + c.ext)));
  }
  screenshot(L"codec-saved");
  // The document now carries the last name it was saved under: copies open as new documents.
  for (const Case& c : cases) {
    const std::wstring copy = scratchFolder() + L"\\reopened" + c.ext;
    ASSERT_TRUE(copyInto(scratchFolder() + L"\\codec saved" + c.ext, copy));
    expectOpens(frame, copy, 44100, 2, kSourceFrames);
  }
  screenshot(L"codec-reopened");
}

TEST_F(EditorTest, FilesMadeByOtherToolsOpenThroughTheDecoders) {
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  // Opus has no decoder program of its own: the system's media decoders read it (at 48 kHz, the
  // only rate Opus decodes to).
  const std::wstring opus = scratchFolder() + L"\\debian-made.opus";
  ASSERT_TRUE(copyInto(fixture(L"debian-made.opus"), opus));
  expectOpens(frame, opus, 48000, 2, kSourceFrames * 48000 / 44100);
  for (const wchar_t* name : {L"debian-made.flac", L"debian-made.ogg"}) {
    // Upper-case extension: the choice of decoder ignores case.
    std::wstring copy = scratchFolder() + L"\\" + name;
    for (size_t i = copy.rfind(L'.'); i < copy.size(); ++i) copy[i] = towupper(copy[i]);
    ASSERT_TRUE(copyInto(fixture(name), copy)) << "the fixture step did not run";
    expectOpens(frame, copy, 44100, 2, kSourceFrames);
  }
  screenshot(L"codec-other-tools");
  // A second media graph in the same process reads the file whole too.
  const std::wstring again = scratchFolder() + L"\\again.opus";
  ASSERT_TRUE(copyInto(fixture(L"debian-made.opus"), again));
  expectOpens(frame, again, 48000, 2, kSourceFrames * 48000 / 44100);
}

// AAC files of ffmpeg's own encoder open through the registered AAC decoder (faad) with ffmpeg's
// samples, to one 16-bit step (both decode in floating point): each is opened, saved as WAV through
// the hand-off's -saveas, and the saved samples compared with ffmpeg's decoding from the fixture step.
TEST_F(EditorTest, AacFilesMadeByFfmpegOpenWithFfmpegsSamples) {
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  for (const std::wstring kind : {L"m4a", L"aac"}) {
    SCOPED_TRACE(utf8Of(kind));
    const std::string want = readFile(fixture(L"ffmpeg-made-" + kind + L".raw"));
    ASSERT_GT(want.size(), 100000u) << "the fixture step did not run";
    const std::wstring copy = scratchFolder() + L"\\ffmpeg made." + kind;
    ASSERT_TRUE(copyInto(fixture(L"ffmpeg-made." + kind), copy));
    expectOpens(frame, copy, 44100, 2, static_cast<int64_t>(want.size() / 4));
    const std::wstring saved = scratchFolder() + L"\\from " + kind + L".wav";
    const std::vector<uint8_t> rec = tv::encodeHandoff({"trelvox-test.exe", "-saveas", utf8Of(saved)});
    ASSERT_EQ(sendCopyData(frame, rec.data(), static_cast<DWORD>(rec.size())), TRUE);
    ASSERT_TRUE(waitIdle(frame));
    const std::string wav = readFile(saved);
    const size_t data = wav.find("data");
    ASSERT_NE(data, std::string::npos) << utf8Of(saved) << " is no WAV file";
    const std::string got = wav.substr(data + 8);
    ASSERT_EQ(got.size(), want.size());
    size_t off = 0, first = got.size();
    for (size_t i = 0; i + 1 < got.size(); i += 2) {
      const int a = static_cast<int16_t>(static_cast<uint8_t>(got[i]) | static_cast<uint8_t>(got[i + 1]) << 8);
      const int b = static_cast<int16_t>(static_cast<uint8_t>(want[i]) | static_cast<uint8_t>(want[i + 1]) << 8);
      if (std::abs(a - b) > 1 && off++ == 0) first = i / 2;
    }
    EXPECT_EQ(off, 0u) << "first sample more than one step from ffmpeg's: " << first;
  }
}

TEST_F(EditorTest, AFailingEncoderIsReportedAndTheFileKept) {
  const std::wstring source = scratchFolder() + L"\\codec source.wav";
  ASSERT_TRUE(copyInto(fixture(L"codec-source.wav"), source));
  const std::wstring target = scratchFolder() + L"\\kept.m4a";
  const std::string original = "the file that was here before";
  ASSERT_TRUE(writeFile(target, original));
  for (const wchar_t* mode : {L"fail", L"empty", L"fail-after-output"}) {
    SetEnvironmentVariableW(L"TV_STANDIN_MODE_AACENC", mode);
    HWND frame = startEditor(L"\"" + source + L"\"");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
    const std::vector<uint8_t> rec = tv::encodeHandoff({"trelvox-test.exe", "-saveas", utf8Of(target)});
    ASSERT_EQ(sendCopyData(frame, rec.data(), static_cast<DWORD>(rec.size())), TRUE);
    HWND box = waitDialog(L"Erreur", 30000);
    ASSERT_NE(box, nullptr) << "no message for mode " << utf8Of(mode);
    EXPECT_NE(messageBoxText(box).find("kept.m4a"), std::string::npos) << messageBoxText(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(waitGone(box));
    EXPECT_EQ(readFile(target), original) << "mode " << utf8Of(mode);
    closeAllEditors();
  }
  SetEnvironmentVariableW(L"TV_STANDIN_MODE_AACENC", nullptr);
}

TEST_F(EditorTest, CancellingAHangingEncoderEndsItAndKeepsTheFile) {
  const std::wstring source = scratchFolder() + L"\\codec source.wav";
  ASSERT_TRUE(copyInto(fixture(L"codec-source.wav"), source));
  const std::wstring target = scratchFolder() + L"\\hung.aac";
  const std::string original = "still the old file";
  ASSERT_TRUE(writeFile(target, original));
  SetEnvironmentVariableW(L"TV_STANDIN_MODE_AACENC", L"hang");
  HWND frame = startEditor(L"\"" + source + L"\"");
  SetEnvironmentVariableW(L"TV_STANDIN_MODE_AACENC", nullptr);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  const std::vector<uint8_t> rec = tv::encodeHandoff({"trelvox-test.exe", "-saveas", utf8Of(target)});
  ASSERT_EQ(sendCopyData(frame, rec.data(), static_cast<DWORD>(rec.size())), TRUE);
  HWND progress = waitDialog(L"Enregistrement en cours...", 20000);
  ASSERT_NE(progress, nullptr);
  for (int i = 0; i < 100 && !processRunning(L"aacenc.exe"); ++i) Sleep(100);
  EXPECT_TRUE(processRunning(L"aacenc.exe"));
  settle(1000);  // the pipe fills: the encoder reads nothing
  EXPECT_TRUE(IsWindow(progress)) << "the save ended although the encoder reads nothing";
  PostMessageW(progress, WM_COMMAND, IDCANCEL, 0);
  EXPECT_TRUE(waitGone(progress, 20000)) << "Cancel did not end the save";
  EXPECT_TRUE(waitIdle(frame));
  for (int i = 0; i < 50 && processRunning(L"aacenc.exe"); ++i) Sleep(100);
  EXPECT_FALSE(processRunning(L"aacenc.exe")) << "the encoder was left running";
  EXPECT_EQ(readFile(target), original);
  EXPECT_EQ(findDialog(L"Erreur"), nullptr) << "a cancel is not an error";
}

TEST_F(EditorTest, AFailingDecoderIsReportedAndOpensNothing) {
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  struct Case {
    const wchar_t* name;
    std::string content;
    const char* named;  // the program the message names
  } cases[] = {
      // The stand-in decoder reads its behaviour from the start of the file it is given: exit 1.
      {L"broken.act", "TVSTANDIN-fail\n", "actdec"},
      // faad says on its console that it cannot decode the stream, exits 0 and writes nothing.
      {L"not aac.m4a", std::string(20000, '\x5a'), "faad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(utf8Of(c.name));
    const std::wstring file = scratchFolder() + L"\\" + c.name;
    ASSERT_TRUE(writeFile(file, c.content));
    openInEditor(frame, file);
    HWND box = waitDialog(L"Erreur Fichier", 30000);
    ASSERT_NE(box, nullptr);
    EXPECT_NE(messageBoxText(box).find(c.named), std::string::npos) << messageBoxText(box);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(waitGone(box));
    EXPECT_TRUE(waitIdle(frame));
    EXPECT_EQ(query(frame, kQueryDocumentCount), 0);
  }
}

TEST_F(EditorTest, AMissingDecoderIsNamedAndCanBeDeclined) {
  const wchar_t* key = L"Software\\Holvane\\Components\\shndec";
  wchar_t saved[MAX_PATH] = {};
  DWORD size = sizeof saved;
  const bool had = RegGetValueW(HKEY_CURRENT_USER, key, L"Path", RRF_RT_REG_SZ, nullptr, saved, &size) == ERROR_SUCCESS;
  RegDeleteKeyW(HKEY_CURRENT_USER, key);
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  const std::wstring file = scratchFolder() + L"\\speech.shn";
  ASSERT_TRUE(writeFile(file, "not decoded: the decoder is missing"));
  openInEditor(frame, file);
  // The question names the program; "No" ends the load without a document.
  HWND box = waitDialog(L"Composant introuvable", 30000);
  ASSERT_NE(box, nullptr) << "no question about the missing decoder";
  EXPECT_NE(messageBoxText(box).find("shndec"), std::string::npos) << messageBoxText(box);
  PostMessageW(box, WM_COMMAND, IDNO, 0);
  EXPECT_TRUE(waitGone(box));
  EXPECT_TRUE(waitIdle(frame));
  EXPECT_EQ(query(frame, kQueryDocumentCount), 0);
  if (had) {
    HKEY k;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &k, nullptr) == ERROR_SUCCESS) {
      RegSetValueExW(k, L"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(saved),
                     static_cast<DWORD>((wcslen(saved) + 1) * sizeof(wchar_t)));
      RegCloseKey(k);
    }
  }
}
