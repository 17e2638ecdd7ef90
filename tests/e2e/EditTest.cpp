// The edit commands in the running editor: a typed selection, Couper, a cursor move, Coller,
// Annuler, Rétablir and Save As leave the expected file; Copier hands wave data to another
// process through the system clipboard; wave data another process put there pastes.
#include <cstring>

#include "EditorFixture.h"

using namespace e2e;

namespace {

constexpr int kCut = 2002, kCopy = 2003, kPaste = 2004, kUndo = 2001, kRedo = 2033, kGoEnd = 3010,
              kSelectTime = 2027, kSaveAs = 1005, kPasteSystem = 2025;

// The samples writeWav puts in a file: frame i is (i % 100) × 200 − 10000.
std::string fixtureSamples(int32_t from, int32_t to) {
  std::string b;
  for (int32_t i = from; i < to; ++i) {
    const auto v = static_cast<uint16_t>(static_cast<int16_t>((i % 100) * 200 - 10000));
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

// Types a selection in "Sélectionner le Délai Spécifié".
void selectTimes(HWND frame, const wchar_t* start, const wchar_t* end) {
  command(frame, kSelectTime);
  HWND dialog = waitDialog(L"Sélectionner le Délai Spécifié");
  ASSERT_NE(dialog, nullptr);
  SetDlgItemTextW(dialog, 101, start);
  SetDlgItemTextW(dialog, 102, end);
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog));
  settle();
}

// Save As through the file dialog.
void saveAs(HWND frame, const std::wstring& path) {
  command(frame, kSaveAs);
  HWND dialog = waitDialog(L"Enregistrer le Fichier Sous");
  ASSERT_NE(dialog, nullptr);
  settle(500);
  // The file-name box of the Explorer-style dialog (cmb13), or of the old style (edt1).
  if (!SetDlgItemTextW(dialog, 0x47C, path.c_str())) SetDlgItemTextW(dialog, 0x480, path.c_str());
  PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(waitGone(dialog, 20000));
  settle(500);
}

bool menuEnabled(HWND frame, int id) { return (query(frame, kQueryMenuState, id) & (MF_GRAYED | MF_DISABLED)) == 0; }

}  // namespace

TEST_F(EditorTest, CutMovePasteUndoRedoAndSaveAs) {
  const std::wstring source = writeWav(L"edit-source.wav", 8000, 8000);
  HWND frame = startEditor(L"\"" + source + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 8000), 8000);
  EXPECT_FALSE(menuEnabled(frame, kPaste)) << "nothing to paste yet";

  selectTimes(frame, L"0.25", L"0.5");
  EXPECT_EQ(query(frame, kQuerySelStart), 2000);
  EXPECT_EQ(query(frame, kQuerySelEnd), 4000);
  sendCommand(frame, kCut);
  EXPECT_EQ(query(frame, kQueryLength), 6000);
  EXPECT_EQ(query(frame, kQueryModified), 1);
  EXPECT_TRUE(menuEnabled(frame, kPaste));
  EXPECT_TRUE(menuEnabled(frame, kUndo));

  sendCommand(frame, kGoEnd);
  EXPECT_EQ(query(frame, kQueryCursor), 6000);
  sendCommand(frame, kPaste);
  EXPECT_EQ(query(frame, kQueryLength), 8000);
  EXPECT_EQ(query(frame, kQuerySelStart), 6000);
  EXPECT_EQ(query(frame, kQuerySelEnd), 8000);

  sendCommand(frame, kUndo);
  EXPECT_EQ(query(frame, kQueryLength), 6000);
  EXPECT_TRUE(menuEnabled(frame, kRedo));
  sendCommand(frame, kRedo);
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

TEST_F(EditorTest, CopyRendersWaveDataForAnotherProcess) {
  const std::wstring source = writeWav(L"copy-source.wav", 8000, 8000);
  HWND frame = startEditor(L"\"" + source + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryLength, 8000), 8000);
  selectTimes(frame, L"0.125", L"0.375");
  sendCommand(frame, kCopy);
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
  EXPECT_TRUE(menuEnabled(frame, kPasteSystem));
  EXPECT_FALSE(menuEnabled(frame, kPaste)) << "the editor's own clipboard is still empty";

  sendCommand(frame, kGoEnd);
  sendCommand(frame, kPasteSystem);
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
  command(frame, kPasteSystem);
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
  command(frame, 2016);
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
  command(frame, 2005);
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
  sendCommand(frame, kCopy);
  // Nobody asked for the data; quitting hands it over while the blocks still exist.
  command(frame, 1048);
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
