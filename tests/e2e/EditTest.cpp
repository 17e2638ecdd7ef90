// The edit commands in the running editor: a typed selection or one dragged with the mouse,
// Couper, a cursor move (a command or a click), Coller, Annuler, Rétablir and Save As leave the
// expected file; Copier hands wave data to another
// process through the system clipboard; wave data another process put there pastes.
#include <cmath>
#include <cstring>
#include <random>

#include "EditorFixture.h"
#include "WavFiles.h"
#include "WaveViewInput.h"

using namespace e2e;

namespace {


// The bytes of frames [from, to) of a file writeWav made (fixtureSample, never repeating).
std::string fixtureSamples(int32_t from, int32_t to) {
  std::string b;
  for (int32_t i = from; i < to; ++i) {
    const auto v = static_cast<uint16_t>(fixtureSample(i));
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
  }
  return b;
}

// The data chunk of a 16-bit PCM WAV image (empty when it has none).
std::string dataChunk(const std::string& wav) {
  if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0) return {};
  size_t p = 12;
  while (p + 8 <= wav.size()) {
    uint32_t size;
    std::memcpy(&size, wav.data() + p + 4, 4);
    if (wav.compare(p, 4, "data") == 0) return wav.substr(p + 8, size);
    p += 8 + size + (size & 1);
  }
  return {};
}

// Save As through the file dialog; the WAV format chooser starts on PCM at the document's rate and
// channels.
void saveAs(HWND frame, const std::wstring& path) {
  saveAsThroughDialogs(frame, path, L"Sélectionner Fichier au Format Wave");
}

// A mono 16-bit WAV of `frames` frames of noise at `rate` (full scale both ways, no repeating
// pattern, so a splice off by any count of samples shows); `pcm` receives its samples.
std::wstring writeNoiseWav(const std::wstring& name, int32_t rate, int32_t frames, std::vector<int16_t>& pcm) {
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> d(-32767, 32767);
  pcm.clear();
  for (int32_t i = 0; i < frames; ++i) pcm.push_back(static_cast<int16_t>(i % 509 == 1 ? 32767 : i % 503 == 2 ? -32767 : d(rng)));
  return writePcm16Wav(name, rate, 1, pcm);
}

bool menuEnabled(HWND frame, int id) { return (query(frame, kQueryMenuState, id) & (MF_GRAYED | MF_DISABLED)) == 0; }

}  // namespace

TEST_F(EditorTest, CutMovePasteUndoRedoAndSaveAs) {
  const std::wstring source = writeWav(L"edit-source.wav", 8000, 8000);
  HWND frame = startEditor(L"\"" + source + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 8000), 8000);
  EXPECT_FALSE(menuEnabled(frame, IDM_PASTE)) << "nothing to paste yet";

  selectTimes(frame, L"0.25", L"0.5");
  EXPECT_EQ(query(frame, kQuerySelStart), 2000);
  EXPECT_EQ(query(frame, kQuerySelEnd), 4000);
  sendCommand(frame, IDM_CUT);
  EXPECT_EQ(query(frame, kQueryLength), 6000);
  EXPECT_EQ(query(frame, kQueryModified), 1);
  EXPECT_TRUE(menuEnabled(frame, IDM_PASTE));
  EXPECT_TRUE(menuEnabled(frame, IDM_UNDO));

  sendCommand(frame, IDM_GO_END);
  EXPECT_EQ(query(frame, kQueryCursor), 6000);
  sendCommand(frame, IDM_PASTE);
  EXPECT_EQ(query(frame, kQueryLength), 8000);
  EXPECT_EQ(query(frame, kQuerySelStart), 6000);
  EXPECT_EQ(query(frame, kQuerySelEnd), 8000);

  sendCommand(frame, IDM_UNDO);
  EXPECT_EQ(query(frame, kQueryLength), 6000);
  EXPECT_TRUE(menuEnabled(frame, IDM_REDO));
  sendCommand(frame, IDM_REDO);
  EXPECT_EQ(query(frame, kQueryLength), 8000);

  const std::wstring out = scratchFolder() + L"\\edit-result.wav";
  DeleteFileW(out.c_str());
  saveAs(frame, out);
  EXPECT_EQ(query(frame, kQueryModified), 0);
  const std::string data = dataChunk(readFile(out));
  EXPECT_EQ(data.size(), 16000u);
  EXPECT_TRUE(data == fixtureSamples(0, 2000) + fixtureSamples(4000, 8000) + fixtureSamples(2000, 4000))
      << "the cut range moved to the end";
}

TEST_F(EditorTest, MouseSelectionCutClickPasteUndoRedoAndSaveAs) {
  constexpr int32_t kRate = 8000, kFrames = 16000;  // two seconds
  std::vector<int16_t> pcm;
  const std::wstring source = writeNoiseWav(L"mouse-source.wav", kRate, kFrames, pcm);
  HWND frame = startEditor(L"\"" + source + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, kFrames), kFrames);
  DocumentView view = openDocumentView(frame);
  ASSERT_NE(view.main, nullptr);
  const int W = columns(view.main);
  ASSERT_GT(W, 200);
  RECT rc;
  GetClientRect(view.main, &rc);
  const double seconds = static_cast<double>(kFrames) / kRate, column = seconds / W;
  auto xOf = [&](double at) { return 1 + static_cast<int>(std::lround(at / seconds * W)); };

  // Drag across the main view from 0.5 s to 1.25 s: the panel's displays and the document agree.
  drag(view.main, xOf(0.5), xOf(1.25), rc.bottom / 2);
  const LRESULT a = query(frame, kQuerySelStart), b = query(frame, kQuerySelEnd);
  EXPECT_NEAR(a / double(kRate), 0.5, column + 0.01);
  EXPECT_NEAR(b / double(kRate), 1.25, column + 0.01);
  ASSERT_LT(a, b);
  EXPECT_NEAR(displayedSeconds(frame, IDC_TIME_SEL_START), a / double(kRate), 0.0101);
  EXPECT_NEAR(displayedSeconds(frame, IDC_TIME_SEL_END), b / double(kRate), 0.0101);

  sendCommand(frame, IDM_CUT);
  EXPECT_EQ(query(frame, kQueryLength), kFrames - (b - a));
  settle(500);  // the views redraw the shorter sound

  // A click near the left edge puts the cursor there, well before the cut.
  click(view.main, 1 + W / 10, rc.bottom / 2);
  const LRESULT c = query(frame, kQueryCursor);
  EXPECT_EQ(query(frame, kQuerySelStart), query(frame, kQuerySelEnd)) << "a click selects nothing";
  EXPECT_GT(c, 0);
  ASSERT_LT(c, a - kRate / 10);
  EXPECT_NEAR(displayedSeconds(frame, IDC_TIME_CURSOR), c / double(kRate), 0.0101);

  sendCommand(frame, IDM_PASTE);
  EXPECT_EQ(query(frame, kQueryLength), kFrames);
  EXPECT_EQ(query(frame, kQuerySelStart), c);
  // The pasted length is selected as whole milliseconds: up to 7 frames short at 8000 Hz.
  const LRESULT shortBy = c + (b - a) - query(frame, kQuerySelEnd);
  EXPECT_GE(shortBy, 0);
  EXPECT_LT(shortBy, kRate / 1000);
  sendCommand(frame, IDM_UNDO);
  EXPECT_EQ(query(frame, kQueryLength), kFrames - (b - a));
  sendCommand(frame, IDM_REDO);
  EXPECT_EQ(query(frame, kQueryLength), kFrames);

  const std::wstring out = scratchFolder() + L"\\mouse-result.wav";
  DeleteFileW(out.c_str());
  saveAs(frame, out);
  EXPECT_EQ(query(frame, kQueryModified), 0);
  // The input up to the click, the cut range, the rest of what was before it, what followed it.
  std::vector<int16_t> want(pcm.begin(), pcm.begin() + c);
  want.insert(want.end(), pcm.begin() + a, pcm.begin() + b);
  want.insert(want.end(), pcm.begin() + c, pcm.begin() + a);
  want.insert(want.end(), pcm.begin() + b, pcm.end());
  const std::vector<int16_t> got = wavSamples(out);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "sample " << i;
}

TEST_F(EditorTest, CopyRendersWaveDataForAnotherProcess) {
  const std::wstring source = writeWav(L"copy-source.wav", 8000, 8000);
  HWND frame = startEditor(L"\"" + source + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 8000), 8000);
  selectTimes(frame, L"0.125", L"0.375");
  sendCommand(frame, IDM_COPY);
  EXPECT_EQ(query(frame, kQueryModified), 0) << "copying changes nothing";

  // This test is the other process: asking for CF_WAVE makes the editor render it now.
  ASSERT_TRUE(IsClipboardFormatAvailable(CF_WAVE));
  std::string wav;
  ASSERT_TRUE(OpenClipboard(nullptr));
  if (HANDLE h = GetClipboardData(CF_WAVE)) {
    const void* p = GlobalLock(h);
    if (p) wav.assign(static_cast<const char*>(p), GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  const std::string data = dataChunk(wav);
  EXPECT_EQ(data.size(), 4000u);
  EXPECT_TRUE(data == fixtureSamples(1000, 3000));
  // Kept for `sox --i` (the test after this one in ctest).
  writeFile(shotFolder() + L"\\clipboard-copy.wav", wav);
  // "_clipboard.wav" was only a passage.
  EXPECT_TRUE(readFile(appDataFolder() + L"\\_clipboard.wav").empty());
}

TEST_F(EditorTest, WaveDataFromAnotherProcessPastes) {
  const std::wstring source = writeWav(L"paste-target.wav", 8000, 8000);
  const std::wstring other = writeWav(L"paste-other.wav", 8000, 1200);
  const std::string wav = readFile(other);
  HWND frame = startEditor(L"\"" + source + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 8000), 8000);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, wav.size());
  std::memcpy(GlobalLock(h), wav.data(), wav.size());
  GlobalUnlock(h);
  ASSERT_NE(SetClipboardData(CF_WAVE, h), nullptr);
  CloseClipboard();
  settle();
  EXPECT_TRUE(menuEnabled(frame, IDM_PASTE_SYSTEM));
  EXPECT_FALSE(menuEnabled(frame, IDM_PASTE)) << "the editor's own clipboard is still empty";

  sendCommand(frame, IDM_GO_END);
  sendCommand(frame, IDM_PASTE_SYSTEM);
  EXPECT_EQ(query(frame, kQueryLength), 9200);
  EXPECT_EQ(query(frame, kQuerySelStart), 8000);
  EXPECT_EQ(query(frame, kQuerySelEnd), 9200);
  const std::wstring out = scratchFolder() + L"\\paste-result.wav";
  DeleteFileW(out.c_str());
  saveAs(frame, out);
  EXPECT_TRUE(dataChunk(readFile(out)) == fixtureSamples(0, 8000) + fixtureSamples(0, 1200));

  // Junk under the wave format: a message, and nothing changes.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  h = GlobalAlloc(GMEM_MOVEABLE, 16);
  std::memcpy(GlobalLock(h), "RIFF\x08\0\0\0WAVEjunk", 16);
  GlobalUnlock(h);
  SetClipboardData(CF_WAVE, h);
  CloseClipboard();
  command(frame, IDM_PASTE_SYSTEM);
  HWND box = waitDialog(L"Erreur Fichier");
  ASSERT_NE(box, nullptr);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(waitGone(box));
  settle();
  EXPECT_EQ(query(frame, kQueryLength), 9200);
}

TEST_F(EditorTest, KeysAndDialogsOfTheEditCommands) {
  const std::wstring source = writeWav(L"keys-source.wav", 8000, 8000);
  HWND frame = startEditor(L"\"" + source + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 8000), 8000);
  focus(frame);
  auto ctrl = [](WORD key) {
    keyDown(VK_CONTROL);
    tap(key);
    keyUp(VK_CONTROL);
    settle();
  };
  // Ctrl+A, Ctrl+X: everything goes to the clipboard; Ctrl+Z brings it back; Ctrl+V at the end
  // doubles the sound.
  ctrl('A');
  EXPECT_EQ(query(frame, kQuerySelEnd), 8000);
  ctrl('X');
  EXPECT_EQ(query(frame, kQueryLength), 0);
  ctrl('Z');
  EXPECT_EQ(query(frame, kQueryLength), 8000);
  tap(VK_END);
  settle();
  ctrl('V');
  EXPECT_EQ(query(frame, kQueryLength), 16000);

  // Insert silence at the cursor: 0 ms is refused and the dialog stays; 250 ms inserts 2000 frames.
  command(frame, IDM_INSERT_SILENCE_CURSOR);
  HWND dialog = waitDialog(L"Insérer Silence");
  ASSERT_NE(dialog, nullptr);
  SetDlgItemTextW(dialog, 101, L"0");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  HWND box = waitDialog(L"Durée de Silence Invalide");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "La durée de silence spécifiée n'est pas valide. Veuillez réessayer.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  SetDlgItemTextW(dialog, 101, L"250");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  settle();
  EXPECT_EQ(query(frame, kQueryLength), 18000);
  EXPECT_EQ(readSetting(L"StoredValues", L"SilenceTimes"), "250");

  // Paste-mix: a volume above 100 is refused; Cancel leaves the sound as it was.
  command(frame, IDM_PASTE_MIX);
  dialog = waitDialog(L"Coller le Mixage");
  ASSERT_NE(dialog, nullptr);
  SetDlgItemTextW(dialog, 101, L"150");
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  box = waitDialog(L"Valeur Invalide");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "Le Volume de Mixage doit être inférieur à 100. Veuillez réessayer.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(box));
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(waitGone(dialog));
  settle();
  EXPECT_EQ(query(frame, kQueryLength), 18000);
}

TEST_F(EditorTest, CopiedWaveOutlivesTheEditor) {
  const std::wstring source = writeWav(L"exit-source.wav", 8000, 8000);
  HWND frame = startEditor(L"\"" + source + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 8000), 8000);
  selectTimes(frame, L"0.5", L"0.625");
  sendCommand(frame, IDM_COPY);
  // Nobody asked for the data; quitting hands it over while the blocks still exist.
  command(frame, IDM_EXIT);
  ASSERT_TRUE(waitGone(frame, 20000));
  settle(500);
  std::string wav;
  ASSERT_TRUE(OpenClipboard(nullptr));
  if (HANDLE h = GetClipboardData(CF_WAVE)) {
    const void* p = GlobalLock(h);
    if (p) wav.assign(static_cast<const char*>(p), GlobalSize(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  EXPECT_TRUE(dataChunk(wav) == fixtureSamples(4000, 5000));
}
