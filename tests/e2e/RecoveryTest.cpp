// An editor killed without warning (TerminateProcess: no message, no clean-up) gives its unsaved
// documents and regions back at the next start when the user says Yes, sample for sample, marked modified; No
// clears what the killed editor left, and the start after that asks nothing.
#include <cstdio>
#include <random>
#include <tuple>

#include "EditorFixture.h"
#include "SoundCapture.h"
#include "WavFiles.h"

using namespace e2e;

namespace {

// True once no working folder's "instance.lock" is held: under Wine a killed process's handles can
// outlive the moment its process handle is signalled by a little, and a start in between would
// take the killed editor's folder for a live one.
bool instanceLocksFree(DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  for (;;) {
    bool free = true;
    WIN32_FIND_DATAW d;
    HANDLE h = FindFirstFileW((appDataFolder() + L"\\tv-*").c_str(), &d);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring lock = appDataFolder() + L"\\" + d.cFileName + L"\\instance.lock";
        HANDLE f = CreateFileW(lock.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
        else if (GetLastError() == ERROR_SHARING_VIOLATION) free = false;
      } while (FindNextFileW(h, &d));
      FindClose(h);
    }
    if (free) return true;
    if (GetTickCount() > until) return false;
    Sleep(100);
  }
}

void killEditor(HWND frame) {
  HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, windowPid(frame));
  ASSERT_NE(p, nullptr);
  TerminateProcess(p, 9);
  EXPECT_TRUE(waitExit(p, 10000));
  CloseHandle(p);
  EXPECT_TRUE(instanceLocksFree(10000)) << "the killed editor's working folder is still held";
}

// Starts the editor and answers the recovery question with `button`; the question names the file.
HWND startAndAnswer(int button, const std::string& name) {
  Started s = start(L"");
  EXPECT_NE(s.process, nullptr);
  if (s.process) CloseHandle(s.process);
  HWND box = waitDialog(L"Récupération", 20000);
  EXPECT_NE(box, nullptr) << "no recovery question";
  if (!box) return findFrame();
  const std::string text = messageBoxText(box);
  EXPECT_NE(text.find("Récupérer les documents non enregistrés"), std::string::npos) << text;
  EXPECT_NE(text.find(name), std::string::npos) << text;
  PostMessageW(box, WM_COMMAND, button, 0);
  EXPECT_TRUE(waitGone(box));
  HWND frame = waitFrame();
  settle();
  return frame;
}

}  // namespace

TEST_F(EditorTest, AKilledEditorGivesItsUnsavedDocumentBack) {
  const std::wstring a = writeWav(L"recover-a.wav", 8000, 8000);
  HWND frame = startEditor(L"\"" + a + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  selectTimes(frame, L"0.25", L"0.5");
  sendCommand(frame, IDM_CUT);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 6000), 6000);
  selectTimes(frame, L"0.1", L"0.2");
  const LRESULT edited = query(frame, kQuerySoundHash);
  ASSERT_NE(edited, 0);
  killEditor(frame);

  frame = startAndAnswer(IDYES, "recover-a.wav");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  EXPECT_EQ(query(frame, kQueryLength), 6000);
  EXPECT_EQ(query(frame, kQuerySoundHash), edited) << "the recovered samples differ";
  EXPECT_EQ(query(frame, kQueryModified), 1);
  EXPECT_EQ(query(frame, kQuerySelStart), 800);
  EXPECT_EQ(query(frame, kQuerySelEnd), 1600);
  // The file itself was never touched.
  EXPECT_EQ(readFile(a).size(), 16044u);

  // Killed again with the recovered document open: No this time clears it.
  killEditor(frame);
  frame = startAndAnswer(IDNO, "recover-a.wav");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(query(frame, kQueryDocumentCount), 0);
  killEditor(frame);
  // Nothing left to offer: the editor starts without a question.
  frame = startEditor();
  ASSERT_NE(frame, nullptr);
  settle(1000);
  EXPECT_EQ(findDialog(L"Récupération"), nullptr);
  EXPECT_EQ(query(frame, kQueryDocumentCount), 0);
}

namespace {

constexpr int32_t kRate = 44100;

// A stereo 16-bit WAV of noise that repeats nowhere, so that a splice off by one sample shows.
std::wstring writeNoise(const std::wstring& name, unsigned seed, int32_t frames) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(-32768, 32767);
  std::vector<int16_t> pcm(2 * static_cast<size_t>(frames));
  for (int16_t& s : pcm) s = static_cast<int16_t>(d(rng));
  pcm[10] = -32768;  // the most negative sample and full scale ride along
  pcm[11] = 32767;
  return writePcm16Wav(name, kRate, 2, pcm);
}

HWND childNamed(HWND frame, const std::string& name) {
  for (HWND c = FindWindowExW(mdiClient(frame), nullptr, nullptr, nullptr); c;
       c = FindWindowExW(mdiClient(frame), c, nullptr, nullptr))
    if (text(c).find(name) != std::string::npos) return c;
  return nullptr;
}

bool activate(HWND frame, const std::string& name) {
  HWND c = childNamed(frame, name);
  if (!c) return false;
  SendMessageW(mdiClient(frame), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(c), 0);
  settle();
  return true;
}

// Opens one more file in the running editor through its hand-off record (as a second start would).
void openAlso(HWND frame, const std::wstring& path) {
  const LRESULT before = query(frame, kQueryDocumentCount);
  std::vector<uint8_t> record(33284, 0);
  record[0] = 2;
  const std::string p = utf8Of(path);
  memcpy(record.data() + 264, p.data(), p.size());
  ASSERT_EQ(sendCopyData(frame, record.data(), static_cast<DWORD>(record.size())), TRUE);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, before + 1, 20000), before + 1);
}

// One step of a session: a selection (seconds), then a command that asks nothing.
struct Edit {
  const wchar_t* from;
  const wchar_t* to;
  int command;
};

void runEdits(HWND frame, const std::vector<Edit>& edits) {
  for (const Edit& e : edits) {
    selectTimes(frame, e.from, e.to);
    sendCommand(frame, e.command);
    settle(100);
  }
}

// Two files edited: cuts, pastes, an effect on each, and a region on the first. Leaves the editor
// running with both documents unsaved.
HWND editTwoFiles(const std::wstring& a, const std::wstring& b) {
  Started s = start(L"\"" + a + L"\"");
  EXPECT_NE(s.process, nullptr);
  if (s.process) CloseHandle(s.process);
  HWND frame = waitFrame();
  if (!frame) return nullptr;
  settle();
  EXPECT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  openAlso(frame, b);
  EXPECT_TRUE(activate(frame, "rec-one.wav"));
  runEdits(frame, {{L"0.25", L"0.5", IDM_CUT}, {L"1", L"1.2", IDM_PASTE}, {L"0.1", L"0.6", IDM_REVERSE}});
  selectTimes(frame, L"0.5", L"1");
  command(frame, IDM_ADD_REGION);
  HWND name = waitDialog(L"Trelvox");
  EXPECT_NE(name, nullptr) << "no region name question";
  if (name) {
    settle();
    SetDlgItemTextW(name, 101, L"zone");
    PostMessageW(name, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(waitGone(name));
  }
  EXPECT_EQ(waitQuery(frame, kQueryRegionCount, 1), 1);
  EXPECT_TRUE(activate(frame, "rec-two.wav"));
  runEdits(frame, {{L"0.2", L"0.4", IDM_CUT}, {L"0", L"0.3", IDM_FADE_IN}, {L"0.7", L"0.8", IDM_PASTE}});
  return frame;
}

struct DocState {
  LRESULT hash = 0;
  LRESULT length = 0;
};

DocState stateOf(HWND frame, const std::string& name) {
  EXPECT_TRUE(activate(frame, name)) << name;
  return {query(frame, kQuerySoundHash), query(frame, kQueryLength)};
}

}  // namespace

// Two documents edited by cuts, pastes and effects, with a region; the editor killed without
// warning. Yes brings both back as they were: their Save As equals, sample for sample, what an
// editor given the same commands without a crash saves, and the region plays what it covers. After
// the next kill, No leaves no document and no region.
TEST_F(EditorTest, TwoEditedDocumentsAndARegionComeBackAsAnUncrashedEditorHasThem) {
  const std::wstring a = writeNoise(L"rec-one.wav", 11, 2 * kRate);
  const std::wstring b = writeNoise(L"rec-two.wav", 12, 2 * kRate);
  HWND frame = editTwoFiles(a, b);
  ASSERT_NE(frame, nullptr);
  const DocState one = stateOf(frame, "rec-one.wav"), two = stateOf(frame, "rec-two.wav");
  ASSERT_NE(one.hash, two.hash);
  killEditor(frame);

  frame = startAndAnswer(IDYES, "rec-two.wav");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 2), 2);
  ASSERT_EQ(waitQuery(frame, kQueryRegionCount, 1), 1);
  EXPECT_EQ(query(frame, kQueryRegionLength, 0), kRate / 2);
  const std::wstring recoveredOne = scratchFolder() + L"\\recovered-one.wav";
  const std::wstring recoveredTwo = scratchFolder() + L"\\recovered-two.wav";
  for (const auto& [name, state, out] : {std::tuple{"rec-one.wav", one, recoveredOne}, std::tuple{"rec-two.wav", two, recoveredTwo}}) {
    const DocState now = stateOf(frame, name);
    EXPECT_EQ(now.hash, state.hash) << name << ": the recovered samples differ";
    EXPECT_EQ(now.length, state.length) << name;
    EXPECT_EQ(query(frame, kQueryModified), 1) << name;
    DeleteFileW(out.c_str());
    saveAsThroughDialogs(frame, out, L"Sélectionner Fichier au Format Wave");
  }
  const Pcm16Wav savedOne = readPcm16Wav(recoveredOne);
  ASSERT_EQ(savedOne.channels, 2);
  ASSERT_EQ(savedOne.samples.size(), 2 * static_cast<size_t>(one.length));

  // The region, played from its list, sounds as the recovered document's half second it covers.
  command(frame, IDM_REGION_LIST);
  const DWORD until = GetTickCount() + 10000;
  HWND regions = nullptr;
  while (GetTickCount() < until && !(regions = childNamed(frame, "Liste des Zones"))) Sleep(100);
  ASSERT_NE(regions, nullptr);
  focus(frame);
  SendMessageW(mdiClient(frame), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(regions), 0);
  settle();
  const std::wstring capture = capturePath();
  const int64_t offset = capture.empty() ? 0 : captureSize(capture);
  tap(VK_DOWN);
  tap(VK_SPACE);
  EXPECT_EQ(waitQuery(frame, kQueryRegionPlaying, 1, 3000), 1);
  EXPECT_EQ(waitQuery(frame, kQueryRegionPlaying, 0, 8000), 0) << "the region plays to its end";
  if (!capture.empty()) {
    Sleep(kServerLatencyMs);
    const std::vector<int16_t> want(savedOne.samples.begin() + kRate, savedOne.samples.begin() + 2 * kRate);
    const auto heard = readCapture(capture, offset);
    const int64_t at = findStart(heard, want, 64);
    ASSERT_GE(at, 0) << "the region's first frames are not in the capture";
    expectHeardExactly(frame, heard, offset, at, want);
  }
  closeAllEditors();

  // The same commands in an editor that is not killed: the same files.
  frame = editTwoFiles(a, b);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(findDialog(L"Récupération"), nullptr) << "a clean exit leaves nothing to recover";
  const std::wstring referenceOne = scratchFolder() + L"\\reference-one.wav";
  const std::wstring referenceTwo = scratchFolder() + L"\\reference-two.wav";
  for (const auto& [name, out] : {std::pair{"rec-one.wav", referenceOne}, std::pair{"rec-two.wav", referenceTwo}}) {
    ASSERT_TRUE(activate(frame, name));
    DeleteFileW(out.c_str());
    saveAsThroughDialogs(frame, out, L"Sélectionner Fichier au Format Wave");
  }
  for (const auto& [recovered, reference] : {std::pair{recoveredOne, referenceOne}, std::pair{recoveredTwo, referenceTwo}}) {
    const Pcm16Wav r = readPcm16Wav(recovered), w = readPcm16Wav(reference);
    ASSERT_FALSE(w.samples.empty()) << utf8Of(reference);
    EXPECT_EQ(r.rate, w.rate);
    EXPECT_EQ(r.channels, w.channels);
    EXPECT_TRUE(r.samples == w.samples) << utf8Of(recovered) << " differs from " << utf8Of(reference);
  }

  // Killed with both documents (named after their Save As now) and the region again: No gives
  // nothing back.
  ASSERT_TRUE(activate(frame, "reference-one.wav"));
  modifyByDeletingAll(frame);
  killEditor(frame);
  frame = startAndAnswer(IDNO, "reference-one.wav");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(query(frame, kQueryDocumentCount), 0);
  EXPECT_EQ(query(frame, kQueryRegionCount), 0);
}

// The editor killed at spread moments while an edit runs (the journal may be half rewritten): it
// always starts again, and what comes back is the document as it was just before that edit or just
// after it, never a mixture.
TEST_F(EditorTest, AKillDuringAnEditRecoversTheStateBeforeOrAfterIt) {
  const std::wstring file = writeNoise(L"rec-loop.wav", 13, 3 * kRate);
  const std::vector<Edit> edits = {
      {L"0.2", L"0.5", IDM_CUT},      {L"1", L"1.1", IDM_PASTE},   {L"0.3", L"1.3", IDM_REVERSE},
      {L"0", L"0.8", IDM_FADE_IN},    {L"1.5", L"2", IDM_DELETE},  {L"0.1", L"0.2", IDM_PASTE},
      {L"0.5", L"1.5", IDM_FADE_OUT},
  };
  // The states an uninterrupted editor goes through: hashes[k] once k edits are done.
  HWND frame = startEditor(L"\"" + file + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  std::vector<LRESULT> hashes{query(frame, kQuerySoundHash)};
  for (const Edit& e : edits) {
    runEdits(frame, {e});
    hashes.push_back(query(frame, kQuerySoundHash));
    ASSERT_NE(hashes.back(), hashes[hashes.size() - 2]) << "edit " << hashes.size() - 1 << " changed nothing";
  }
  closeAllEditors();

  const int rounds = 10;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const size_t k = static_cast<size_t>(round) % edits.size();
    const DWORD delay = static_cast<DWORD>(round * 37 % 300);
    frame = startEditor(L"\"" + file + L"\"");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
    runEdits(frame, std::vector<Edit>(edits.begin(), edits.begin() + static_cast<std::ptrdiff_t>(k)));
    ASSERT_EQ(query(frame, kQuerySoundHash), hashes[k]);
    selectTimes(frame, edits[k].from, edits[k].to);
    command(frame, edits[k].command);  // posted: the kill meets it wherever it is
    Sleep(delay);
    killEditor(frame);

    frame = startAndAnswer(IDYES, "rec-loop.wav");
    ASSERT_NE(frame, nullptr) << "the editor did not start again";
    ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
    const LRESULT back = query(frame, kQuerySoundHash);
    EXPECT_TRUE(back == hashes[k] || back == hashes[k + 1])
        << "edit " << k << " killed after " << delay << " ms: the recovered document is neither before nor after it";
    std::printf("note: edit %u killed after %lu ms: recovered %s it\n", static_cast<unsigned>(k),
                static_cast<unsigned long>(delay), back == hashes[k + 1] ? "after" : "before");
    closeAllEditors();
  }
}
