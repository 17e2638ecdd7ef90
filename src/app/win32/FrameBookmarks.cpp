// FrameMarks: the bookmark commands and the bookmark list window "Aller au Signet".
#include <ctime>

#include "app/win32/FrameMarks.h"
#include "app/win32/ManualWin32.h"
#include "app/win32/MarkDialogs.h"
#include "core/CommandIds.h"
#include "core/win32/WideText.h"
#include "document/Bookmarks.h"
#include "document/Time.h"
#include "settings/Settings.h"
#include "settings/ShellSettings.h"

namespace tv {

namespace {
int64_t now() { return static_cast<int64_t>(std::time(nullptr)); }
}  // namespace

void FrameMarks::defineBookmark() {
  AudioDocument* doc = activeDocument();
  if (!doc) return;
  MessageBoxPrompts prompts = frame_.prompts();
  if (doc->bookmarks.size() >= 255) {
    prompts.show("Trelvox", "Ce fichier a déjà 255 signets, le plus grand nombre qu'il puisse garder.",
                 BoxKind::Warning);
    return;
  }
  std::string proposal = defaultBookmarkName(*doc);
  for (;;) {
    auto name = askMarkName(frame_.frameWindow(), kBookmarkNamePrompt, proposal);
    if (!name) return;
    if (name->empty()) continue;
    proposal = *name;
    const NameCheck check = checkNewBookmarkName(openDocuments(), *name, prompts);
    if (check == NameCheck::Stop) return;
    if (check == NameCheck::AskAgain) continue;
    // The question may have removed bookmarks from other documents: they are redrawn too.
    for (AudioDocument* d : openDocuments())
      if (d != doc) frame_.redrawDocument(*d);
    addBookmark(*doc, *name, now());
    bookmarkMarksChanged(*doc);
    return;
  }
}

void FrameMarks::bookmarkMarksChanged(AudioDocument& doc) {
  frame_.redrawDocument(doc);
  refreshBookmarkList();
}

void FrameMarks::documentsChanged() { refreshBookmarkList(); }

void FrameMarks::openBookmarkList() {
  if (bookmarkWindow_) {
    SendMessageW(frame_.mdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(bookmarkWindow_), 0);
    return;
  }
  bookmarkWindow_ = createMarkListWindow(frame_.mdiClient(), L"Aller au Signet", *this, false,
                                         {{L"Nom", 150}, {L"Temps", 130}, {L"Nombre de Visites", 115},
                                          {L"Dernière Visite", 140}});
  if (!bookmarkWindow_) return;
  if (HMENU menu = signetMenu()) {
    const std::pair<UINT, const wchar_t*> items[] = {{IDM_BOOKMARK_GO, L"Aller Vers Signet"},
                                                     {IDM_BOOKMARK_RENAME, L"Renommer Signet"},
                                                     {IDM_BOOKMARK_DELETE, L"Supprimer Signet"},
                                                     {IDM_BOOKMARK_DELETE_ALL, L"Supprimer Tous les Signets"}};
    UINT at = 2;  // after the menu's first two items
    for (auto [id, text] : items) InsertMenuW(menu, at++, MF_BYPOSITION | MF_STRING, id, text);
    InsertMenuW(menu, at, MF_BYPOSITION | MF_SEPARATOR, IDM_BOOKMARK_MENU_LAST, nullptr);
    DrawMenuBar(frame_.frameWindow());
  }
  refreshBookmarkList();
  arrange();
}

void FrameMarks::refreshBookmarkList() {
  if (!bookmarkWindow_) return;
  HWND list = markList(bookmarkWindow_);
  const std::vector<size_t> selected = selectedListRows(list);
  std::vector<std::vector<std::string>> rows;
  bookmarkRowDocs_.clear();
  for (const BookmarkRow& r : bookmarkRows(openDocuments())) {
    rows.push_back({r.name, r.time, r.visits, r.lastVisit});
    bookmarkRowDocs_.push_back(r.doc);
  }
  setListRows(list, rows, selected);
  const bool any = !selectedListRows(list).empty();
  if (HMENU menu = signetMenu()) {
    for (UINT id : {IDM_BOOKMARK_GO, IDM_BOOKMARK_RENAME, IDM_BOOKMARK_DELETE})
      EnableMenuItem(menu, id, MF_BYCOMMAND | (any ? MF_ENABLED : MF_GRAYED));
    EnableMenuItem(menu, IDM_BOOKMARK_DELETE_ALL, MF_BYCOMMAND | (rows.empty() ? MF_GRAYED : MF_ENABLED));
  }
}

void FrameMarks::bookmarkCommand(int id) {
  if (!bookmarkWindow_) return;
  HWND list = markList(bookmarkWindow_);
  const std::vector<size_t> rows = selectedListRows(list);
  MessageBoxPrompts prompts = frame_.prompts();
  switch (id) {
    case IDM_BML_GO:
      if (!rows.empty()) goToBookmark(listCellText(list, static_cast<int>(rows[0]), 0));
      break;
    case IDM_BML_RENAME:
      if (!rows.empty()) {
        SetFocus(list);
        ListView_EditLabel(list, static_cast<int>(rows[0]));
      }
      break;
    case IDM_BML_SELECT_TO:
      if (!rows.empty()) selectToBookmark();
      break;
    case IDM_BML_DELETE:
      if (rows.empty() || prompts.show("Confirmer la Suppression", "Supprimer le(s) signet(s) sélectionné(s)?",
                                       BoxKind::YesNo) != BoxAnswer::Yes)
        break;
      deleteSelectedBookmarks();
      break;
    case IDM_BML_DELETE_ALL:
      if (bookmarkRowDocs_.empty() || prompts.show("Confirmer la Suppression Totale",
                                                   "Supprimer tous les signets sélectionnés?",
                                                   BoxKind::YesNo) != BoxAnswer::Yes)
        break;
      deleteAllBookmarks();
      break;
    case IDM_BML_HELP:
      openManual(bookmarkWindow_);
      break;
    default:
      break;
  }
}

void FrameMarks::goToBookmark(const std::string& name) {
  const BookmarkHit hit = tv::goToBookmark(openDocuments(), name, now());
  if (!hit.doc) return;
  FrameDocuments& docs = frame_.frameDocuments();
  for (const DocEntry& e : docs.entries()) {
    if (e.doc.get() != hit.doc) continue;
    DocumentRef ref = e.doc;
    if (DocEntry* entry = docs.findByChild(e.child)) docs.activateEntry(*entry);
    frame_.redrawDocument(*ref);
    frame_.showPosition(ref, ref->cursor);
    break;
  }
  refreshBookmarkList();
}

void FrameMarks::selectToBookmark() {
  HWND list = markList(bookmarkWindow_);
  const std::vector<size_t> rows = selectedListRows(list);
  if (rows.empty() || rows[0] >= bookmarkRowDocs_.size()) return;
  AudioDocument* doc = bookmarkRowDocs_[rows[0]];
  const std::string first = listCellText(list, static_cast<int>(rows[0]), 0);
  std::vector<std::string> others;
  for (const Bookmark& b : doc->bookmarks)
    if (!sameMarkName(b.name, first)) others.push_back(b.name);
  auto chosen = pickBookmark(frame_.frameWindow(), others);
  if (!chosen) return;
  goToBookmark(first);
  if (!tv::selectToBookmark(*doc, others[*chosen], now())) return;
  frame_.redrawDocument(*doc);
  refreshBookmarkList();
  if (ReadUserBool(kSettingsSection, "PlayBookMark", false)) startPlayback();
}

void FrameMarks::deleteSelectedBookmarks() {
  HWND list = markList(bookmarkWindow_);
  std::vector<std::string> names;
  for (size_t r : selectedListRows(list)) names.push_back(listCellText(list, static_cast<int>(r), 0));
  for (AudioDocument* d : openDocuments()) {
    bool changed = false;
    for (const std::string& n : names) changed = removeBookmarks(*d, n) || changed;
    if (changed) frame_.redrawDocument(*d);
  }
  refreshBookmarkList();
}

void FrameMarks::deleteAllBookmarks() {
  for (AudioDocument* d : openDocuments()) {
    if (d->bookmarks.empty()) continue;
    d->bookmarks.clear();
    d->modified = 1;
    frame_.redrawDocument(*d);
  }
  refreshBookmarkList();
}

bool FrameMarks::bookmarkRenamed(int row, const wchar_t* text) {
  HWND list = markList(bookmarkWindow_);
  const std::string old = listCellText(list, row, 0);
  std::string name;
  MessageBoxPrompts prompts = frame_.prompts();
  switch (renameBookmark(openDocuments(), old, narrow(text, wcslen(text)), &name)) {
    case BookmarkRename::EmptyName:
      prompts.show(kNameEmptyCaption, kNameEmptyText, BoxKind::Error);
      return false;
    case BookmarkRename::NameTaken:
      prompts.show(kBookmarkRenameExistsCaption, kBookmarkRenameExistsText, BoxKind::Error);
      return false;
    case BookmarkRename::NotFound:
      return false;
    case BookmarkRename::Renamed:
      break;
  }
  if (static_cast<size_t>(row) < bookmarkRowDocs_.size()) frame_.redrawDocument(*bookmarkRowDocs_[static_cast<size_t>(row)]);
  refreshBookmarkList();
  return true;
}

}  // namespace tv

namespace tv {

LRESULT FrameMarks::bookmarkNotify(NMHDR* header) {
  if (header->idFrom != IDC_MARK_LIST) return 0;
  switch (header->code) {
    case NM_DBLCLK:
      bookmarkCommand(IDM_BML_GO);
      return 0;
    case LVN_ITEMCHANGED:
      if (HMENU menu = signetMenu()) {
        const bool any = !selectedListRows(header->hwndFrom).empty();
        for (UINT id : {IDM_BOOKMARK_GO, IDM_BOOKMARK_RENAME, IDM_BOOKMARK_DELETE})
          EnableMenuItem(menu, id, MF_BYCOMMAND | (any ? MF_ENABLED : MF_GRAYED));
      }
      return 0;
    case LVN_KEYDOWN:
      // Space is left to the list by the frame's keys (F2 the frame routes itself).
      if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_SPACE) bookmarkCommand(IDM_BML_GO);
      return 0;
    case LVN_BEGINLABELEDITW:
      return FALSE;
    case LVN_ENDLABELEDITW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      if (info->item.pszText) bookmarkRenamed(info->item.iItem, info->item.pszText);
      return FALSE;  // the list is refilled with what was stored
    }
  }
  return 0;
}

void FrameMarks::bookmarkMenu(POINT screen) {
  HWND list = markList(bookmarkWindow_);
  const bool row = !selectedListRows(list).empty();
  const UINT rowState = row ? MF_ENABLED : MF_GRAYED;
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING | rowState, IDM_BML_GO, L"Aller Vers Signet");
  AppendMenuW(menu, MF_STRING | rowState, IDM_BML_SELECT_TO, L"Sélectionner pour Mettre en Signet...");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | rowState, IDM_BML_RENAME, L"Renommer");
  AppendMenuW(menu, MF_STRING | rowState, IDM_BML_DELETE, L"Supprimer");
  AppendMenuW(menu, MF_STRING | (bookmarkRowDocs_.empty() ? MF_GRAYED : MF_ENABLED), IDM_BML_DELETE_ALL, L"Tout Supprimer");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDM_BML_HELP, L"&Aide");
  const int id = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, bookmarkWindow_, nullptr);
  DestroyMenu(menu);
  if (id) bookmarkCommand(id);
}

}  // namespace tv
