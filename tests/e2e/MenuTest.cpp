// The menu resource against the command table (in this process: the driver carries the same
// resources as the editor), and the live frame's greying and status help.
#include <windows.h>
#include <commctrl.h>

#include <cstring>

#include "EditorFixture.h"
#include "app/CommandTable.h"

using namespace e2e;

namespace {

std::string menuString(HMENU menu, UINT id, UINT flags) {
  wchar_t buf[512] = {};
  const int n = GetMenuStringW(menu, id, buf, 511, flags);
  return utf8Of(std::wstring(buf, static_cast<size_t>(n > 0 ? n : 0)));
}

}  // namespace

TEST(MenuResource, EveryCommandHasItsTextAndPlace) {
  HMENU menu = LoadMenuW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
  ASSERT_NE(menu, nullptr);
  for (const tv::CommandEntry& c : tv::commandTable()) {
    if (!c.menuText) continue;
    EXPECT_EQ(menuString(menu, static_cast<UINT>(c.id), MF_BYCOMMAND), tv::menuItemText(c)) << c.id;
  }
  const char* tops[] = {"&Fichier", "&Edition", "&Lecture", "&Ambiances", "&Outils", "&Signets", "&Affichage",
                        "F&enêtre", "&Aide"};
  ASSERT_EQ(GetMenuItemCount(menu), 9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(menuString(menu, static_cast<UINT>(i), MF_BYPOSITION), tops[i]);
  HMENU file = GetSubMenu(menu, 0);
  EXPECT_EQ(GetMenuItemID(file, 23), 1048u) << "the fixed File items take positions 0 to 22";
  EXPECT_EQ(GetMenuItemCount(file), 24);
  EXPECT_EQ(menuString(file, 9, MF_BYPOSITION), "Copier Tous les Fichiers Ouverts vers le CD...");
  EXPECT_EQ(menuString(file, 18, MF_BYPOSITION), "Convertir les Canaux");
  HMENU edit = GetSubMenu(menu, 1);
  bool silence = false, file2 = false;
  for (int i = 0; i < GetMenuItemCount(edit); ++i) {
    silence |= menuString(edit, static_cast<UINT>(i), MF_BYPOSITION) == "Insérer Silence...";
    file2 |= menuString(edit, static_cast<UINT>(i), MF_BYPOSITION) == "Insérer Fichier...";
  }
  EXPECT_TRUE(silence && file2);
  HMENU effects = GetSubMenu(menu, 3);
  std::vector<std::string> subs;
  for (int i = 0; i < GetMenuItemCount(effects); ++i)
    if (GetSubMenu(effects, i)) subs.push_back(menuString(effects, static_cast<UINT>(i), MF_BYPOSITION));
  EXPECT_EQ(subs, (std::vector<std::string>{"Réduction des Bruits", "Effets Spéciaux"}));
  DestroyMenu(menu);
}

TEST_F(EditorTest, GreyingFollowsTheActiveDocumentAndHelpReachesTheStatusLine) {
  HWND frame = startEditor();
  ASSERT_NE(frame, nullptr);
  auto greyed = [&](int id) { return (query(frame, kQueryMenuState, id) & MF_GRAYED) != 0; };
  auto toolbarEnabled = [&](int bar, int id) { return (query(frame, kQueryToolbarState, MAKELPARAM(id, bar)) & TBSTATE_ENABLED) != 0; };
  std::vector<int> needing;
  for (const tv::CommandEntry& c : tv::commandTable())
    if (c.menuText && tv::commandNeedsDocument(c.id)) needing.push_back(c.id);
  for (int id = IDM_AMPLIFY; id <= IDM_DISTORTION; ++id)
    if (id != IDM_COMPRESSOR + 1) needing.push_back(id);  // the one number without an effect
  for (int id : needing) EXPECT_TRUE(greyed(id)) << id << " without a document";
  for (int id : {IDM_NEW, IDM_OPEN, IDM_OPTIONS, IDM_EXIT, IDM_SAVE_SELECTION, IDM_RECORD, IDM_CLOSE_ALL, IDM_SPECTRUM, IDM_ABOUT}) EXPECT_FALSE(greyed(id)) << id;
  for (int id : {IDM_MIX_FILE, IDM_CROP, IDM_INSERT_SILENCE_CURSOR, IDM_COPY_TO_NEW, IDM_SPLIT_AT_CURSOR, IDM_AMPLIFY, IDM_FADE_OUT, IDM_NOISE_REDUCTION, IDM_CROSS_FADE, IDM_SPECTRUM, IDM_SPECTROGRAM}) EXPECT_FALSE(toolbarEnabled(IDC_EFFECTS_TOOLBAR, id)) << id;
  EXPECT_FALSE(toolbarEnabled(IDC_MAIN_TOOLBAR, IDM_BURN_AUDIO_CD));
  EXPECT_FALSE(toolbarEnabled(IDC_MAIN_TOOLBAR, IDM_BOOKMARK_LIST));
  EXPECT_TRUE(toolbarEnabled(IDC_MAIN_TOOLBAR, IDM_NEW));
  for (int id = IDC_TRANSPORT_PLAY; id <= IDC_TRANSPORT_END; ++id) EXPECT_EQ(query(frame, kQueryTransportEnabled, id), 0) << id;
  EXPECT_NE(query(frame, kQueryTransportEnabled, 118), 0);

  const std::wstring a = writeWav(L"grey.wav", 8000, 4000);
  std::vector<uint8_t> rec(33284, 0);
  rec[0] = 2;
  const std::string p = utf8Of(a);
  memcpy(rec.data() + 264, p.data(), p.size());
  sendCopyData(frame, rec.data(), 33284);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  // With a document only the commands that wait on the undo history, the clipboards or a noise
  // sample stay grey (the system clipboard is emptied first: it holds no wave data).
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
  for (int id : needing) {
    const bool expectGrey =
        id == IDM_UNDO || id == IDM_REDO || id == IDM_PASTE || id == IDM_PASTE_MIX || id == IDM_PASTE_SYSTEM || id == IDM_PASTE_MIX_SYSTEM || id == IDM_NOISE_SAMPLE;
    EXPECT_EQ(greyed(id), expectGrey) << id << " with a document";
  }
  for (int id : {IDM_MIX_FILE, IDM_CROP, IDM_AMPLIFY, IDM_SPECTROGRAM}) EXPECT_TRUE(toolbarEnabled(IDC_EFFECTS_TOOLBAR, id)) << id;
  for (int id = IDC_TRANSPORT_PLAY; id <= IDC_TRANSPORT_END; ++id) EXPECT_NE(query(frame, kQueryTransportEnabled, id), 0) << id;
  ASSERT_TRUE(modifyByDeletingAll(frame));  // an undoable change
  EXPECT_FALSE(greyed(IDM_UNDO));

  // The help text of every item shows in the status line.
  HWND status = GetDlgItem(frame, IDC_STATUS_BAR);
  ASSERT_NE(status, nullptr);
  for (const tv::CommandEntry& c : tv::commandTable()) {
    if (!c.helpText) continue;
    SendMessageW(frame, WM_MENUSELECT, MAKEWPARAM(c.id, MF_STRING), 1);
    EXPECT_EQ(text(status), c.helpText) << c.id;
  }
  SendMessageW(frame, WM_MENUSELECT, MAKEWPARAM(IDM_RECENT_FIRST, MF_STRING), 1);
  EXPECT_EQ(text(status), "Ouvrir le fichier récemment fermé.");
}

// The Redo item names the state it would bring back, and only while there is one: its text is empty
// when nothing can be redone, also right after switching to a document without that history.
TEST_F(EditorTest, RedoTextIsClearedWhenThereIsNothingToRedo) {
  const std::wstring a = writeWav(L"redo-a.wav", 8000, 4000);
  const std::wstring b = writeWav(L"redo-b.wav", 8000, 4000);
  HWND frame = startEditor(L"\"" + a + L"\"");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 1), 1);
  std::vector<uint8_t> rec(33284, 0);
  rec[0] = 2;
  const std::string pb = utf8Of(b);
  memcpy(rec.data() + 264, pb.data(), pb.size());
  ASSERT_EQ(sendCopyData(frame, rec.data(), 33284), TRUE);
  ASSERT_EQ(waitQuery(frame, kQueryDocumentCount, 2), 2);
  sendCommand(frame, 134);  // the first document's command-bar entry: "redo-a.wav"
  settle();
  ASSERT_EQ(query(frame, kQueryLength), 4000);
  EXPECT_EQ(query(frame, kQueryMenuTextLength, IDM_REDO), 0) << "a fresh document has nothing to redo";

  ASSERT_TRUE(modifyByDeletingAll(frame));
  EXPECT_EQ(query(frame, kQueryMenuTextLength, IDM_REDO), 0);
  sendCommand(frame, IDM_UNDO);  // Annuler
  ASSERT_EQ(query(frame, kQueryLength), 4000);
  EXPECT_GT(query(frame, kQueryMenuTextLength, IDM_REDO), 0) << "the undone deletion can be redone";
  EXPECT_EQ(query(frame, kQueryMenuState, IDM_REDO) & MF_GRAYED, 0);

  sendCommand(frame, 135);  // the other document, which has no history
  settle();
  EXPECT_EQ(query(frame, kQueryMenuTextLength, IDM_REDO), 0) << "the other document's label stayed";
  EXPECT_NE(query(frame, kQueryMenuState, IDM_REDO) & MF_GRAYED, 0);

  sendCommand(frame, 134);
  settle();
  EXPECT_GT(query(frame, kQueryMenuTextLength, IDM_REDO), 0);
  sendCommand(frame, IDM_REDO);  // Rétablir
  EXPECT_EQ(query(frame, kQueryLength), 0);
  EXPECT_EQ(query(frame, kQueryMenuTextLength, IDM_REDO), 0) << "nothing left to redo";
}
