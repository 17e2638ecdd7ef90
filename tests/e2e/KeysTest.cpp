/*
 * Writes a shortcut file into the editor's data folder before starting it, then drives the
 * keyboard and checks command counts, the selection and the cursor through queries. The file is
 * one leading byte followed by records built by record. A leading zero is accepted: Ctrl+S runs
 * its two mapped commands, held Ctrl+Z undoes once, and Shift with Home and End selects. A leading
 * one brings an error box, and no shortcut is loaded.
 */
#include "EditorFixture.h"

using namespace e2e;

namespace {

// One record with every value lowest byte first: four bytes of key, one byte giving the command
// count, then four bytes per command. For example, record(0x41, {c}) makes nine bytes: 41 00 00
// 00, 01, then c's four bytes.
std::string record(uint32_t key, std::vector<uint32_t> commands) {
  std::string b;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>(v >> (8 * i))); };
  u32(key);
  b.push_back(static_cast<char>(commands.size()));
  for (uint32_t c : commands) u32(c);
  return b;
}

}  // namespace

TEST_F(EditorTest, ShortcutsRepeatsAndShiftSelection) {
  CreateDirectoryW(appDataFolder().c_str(), nullptr);
  // Ctrl+S runs "Tout Sélectionner" then "Stop" instead of Save.
  ASSERT_TRUE(writeFile(appDataFolder() + L"\\keys.dat", std::string(1, '\0') + record(0x20000 | 'S', {IDM_SELECT_ALL, IDM_STOP})));
  const std::wstring a = writeWav(L"keys.wav", 8000, 16000);
  HWND frame = startEditor(L"\"" + a + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  EXPECT_EQ(query(frame, kQueryShortcutCount), 1);
  focus(frame);

  keyDown(VK_CONTROL);
  tap('S');
  keyUp(VK_CONTROL);
  settle();
  EXPECT_EQ(query(frame, kQueryCommandCount, IDM_SELECT_ALL), 1);
  EXPECT_EQ(query(frame, kQueryCommandCount, IDM_STOP), 1);
  EXPECT_EQ(query(frame, kQueryCommandCount, IDM_SAVE), 0);
  EXPECT_EQ(query(frame, kQuerySelStart), 0);
  EXPECT_EQ(query(frame, kQuerySelEnd), 16000);

  // Holding Ctrl+Z: the repeats do not undo again (one undo brings the deleted sound back).
  ASSERT_TRUE(modifyByDeletingAll(frame));
  ASSERT_EQ(query(frame, kQueryLength), 0);
  focus(frame);
  keyDown(VK_CONTROL);
  // Five key-downs with no key-up between them, flagged as repeats. Only the first may run Undo,
  // so the count stays 1 and the length returns to 16000.
  for (int i = 0; i < 5; ++i) keyDown('Z', true);
  keyUp('Z');
  keyUp(VK_CONTROL);
  settle();
  EXPECT_EQ(query(frame, kQueryCommandCount, IDM_UNDO), 1);
  EXPECT_EQ(query(frame, kQueryLength), 16000);

  // End, then Shift+Home selects from the end to the start; after Shift is up, End only moves.
  tap(VK_END);
  settle();
  EXPECT_EQ(query(frame, kQueryCursor), 16000);
  keyDown(VK_SHIFT);
  tap(VK_HOME);
  keyUp(VK_SHIFT);
  settle();
  EXPECT_EQ(query(frame, kQuerySelStart), 0);
  EXPECT_EQ(query(frame, kQuerySelEnd), 16000);
  EXPECT_EQ(query(frame, kQueryCursor), 0);
  tap(VK_END);
  settle();
  EXPECT_EQ(query(frame, kQuerySelStart), 16000);
  EXPECT_EQ(query(frame, kQuerySelEnd), 16000);
  EXPECT_EQ(query(frame, kQueryCursor), 16000);
}

TEST_F(EditorTest, KeysFileWithABadVersionIsReported) {
  CreateDirectoryW(appDataFolder().c_str(), nullptr);
  // With a leading byte of 1, the box appears during start-up. start is used instead of
  // startEditor so the test can answer the box before waiting for the frame.
  ASSERT_TRUE(writeFile(appDataFolder() + L"\\keys.dat", std::string(1, '\x01') + record(0x41, {IDM_STOP})));
  Started s = start(L"");
  HWND box = waitDialog(L"Erreur Fichier", 20000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(messageBoxText(box), "Ce fichier ne peut être lu avec cette version de Trelvox ou est peut être endommagé.");
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  HWND frame = waitFrame();
  ASSERT_NE(frame, nullptr);
  settle();
  EXPECT_EQ(query(frame, kQueryShortcutCount), 0);
  CloseHandle(s.process);
}
