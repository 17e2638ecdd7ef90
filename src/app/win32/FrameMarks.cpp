// FrameMarks: what the bookmarks, the regions and the project share, and the project commands.
#include "app/win32/FrameMarks.h"

#include <commdlg.h>

#include "app/win32/BusyScope.h"
#include "audio/Transport.h"
#include "audio/WaveOutDevice.h"
#include "core/CommandIds.h"
#include "core/File.h"
#include "core/Path.h"
#include "core/win32/ProgressTask.h"
#include "core/win32/WideText.h"
#include "document/BookmarkFile.h"
#include "document/ProjectFile.h"
#include "settings/Settings.h"
#include "settings/ShellSettings.h"

namespace tv {

namespace {
const wchar_t kProjectFilter[] = L"Trelvox Project (.tvp)\0*.tvp\0\0";

// A project file name from a file dialog; nullopt on Cancel. The folder is read from and stored
// to `section`/`key`.
std::optional<std::string> projectFileDialog(HWND owner, bool save, const wchar_t* title, const char* section,
                                             const char* key) {
  wchar_t file[MAX_PATH] = {};
  const std::wstring dir = wide(ReadUserString(section, key, ""));
  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = kProjectFilter;
  ofn.lpstrFile = file;
  ofn.nMaxFile = MAX_PATH;
  ofn.lpstrTitle = title;
  ofn.lpstrDefExt = L"tvp";
  ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | (save ? 0 : OFN_FILEMUSTEXIST);
  BOOL ok;
  {
    BusyScope loop;
    ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  }
  if (!ok) return std::nullopt;
  const std::string path = narrow(file, wcslen(file));
  std::string folder = path.substr(0, path.size() - fileNameOf(path).size());
  WriteUserString(section, key, folder);
  return path;
}
}  // namespace

FrameMarks::FrameMarks(FrameMarksHost& frame) : frame_(frame) {}

FrameMarks::~FrameMarks() { shutdown(); }

void FrameMarks::shutdown() {
  if (regionPlayer_) regionPlayer_->Stop();
  regionPlayer_.reset();
  ws_.regions.clear();
  ws_.documents.clear();
}

void FrameMarks::registerCommands(CommandDispatch& commands) {
  commands.add(IDM_BOOKMARK, [this](int32_t) { defineBookmark(); });
  commands.add(IDM_BOOKMARK_LIST, [this](int32_t) { openBookmarkList(); });
  commands.add(IDM_ADD_REGION, [this](int32_t) { addRegion(); });
  commands.add(IDM_REGION_LIST, [this](int32_t) { openRegionList(true); });
  commands.add(IDM_JOIN_REGIONS, [this](int32_t) { assembleRegions(); });
  // The command bar's "Liste de Signets" and "Liste des Zones".
  commands.add(IDC_BAR_TOOL_FIRST, [this](int32_t) { openBookmarkList(); });
  commands.add(IDC_BAR_TOOL_FIRST + 1, [this](int32_t) { openRegionList(true); });
  // The list windows' menu items: the list becomes active and does as its context menu would.
  const std::pair<int, int> bookmarkItems[] = {{IDM_BOOKMARK_GO, IDM_BML_GO},
                                               {IDM_BOOKMARK_RENAME, IDM_BML_RENAME},
                                               {IDM_BOOKMARK_DELETE, IDM_BML_DELETE},
                                               {IDM_BOOKMARK_DELETE_ALL, IDM_BML_DELETE_ALL}};
  for (auto [item, command] : bookmarkItems)
    commands.add(item, [this, command](int32_t) {
      if (!bookmarkWindow_) return;
      SendMessageW(frame_.mdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(bookmarkWindow_), 0);
      bookmarkCommand(command);
    });
  const std::pair<int, int> regionItems[] = {
      {IDM_REGION_PLAY, IDM_RGL_PLAY},         {IDM_REGION_RENAME, IDM_RGL_RENAME},
      {IDM_REGION_SAVE, IDM_RGL_SAVE},         {IDM_REGION_COPY_NEW, IDM_RGL_COPY_NEW},
      {IDM_REGION_DELETE, IDM_RGL_DELETE},     {IDM_REGION_DELETE_ALL, IDM_RGL_DELETE_ALL},
      {IDM_REGION_EXPORT, IDM_RGL_EXPORT},     {IDM_REGION_TO_CD, IDM_RGL_TO_CD}};
  for (auto [item, command] : regionItems)
    commands.add(item, [this, command](int32_t) {
      if (!regionWindow_) return;
      SendMessageW(frame_.mdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(regionWindow_), 0);
      regionCommand(command);
    });
  commands.add(IDM_OPEN_PROJECT, [this](int32_t) {
    if (auto path = projectFileDialog(frame_.frameWindow(), false, L"Ouvrir le Projet", "StoreValues", "OpenProjectDir"))
      openProject(*path);
  });
  commands.add(IDM_CLOSE_PROJECT, [this](int32_t) {
    MessageBoxPrompts p = frame_.prompts();
    ProjectCommands(ws_, *this, p).close();
    ws_.documents.clear();
    documentsChanged();
    refreshRegionList();
  });
  commands.add(IDM_SAVE_PROJECT, [this](int32_t) {
    MessageBoxPrompts p = frame_.prompts();
    ProjectCommands(ws_, *this, p).save();
    ws_.documents.clear();
    frame_.UpdateUserInterface(false);
  });
  commands.add(IDM_SAVE_PROJECT_AS, [this](int32_t) {
    MessageBoxPrompts p = frame_.prompts();
    ProjectCommands(ws_, *this, p).saveAs();
    ws_.documents.clear();
    frame_.UpdateUserInterface(false);
  });
}

DocumentList FrameMarks::openDocuments() {
  DocumentList docs;
  for (const DocEntry& e : frame_.frameDocuments().entries()) docs.push_back(e.doc.get());
  return docs;
}

AudioDocument* FrameMarks::activeDocument() {
  FrameDocuments& d = frame_.frameDocuments();
  if (DocEntry* e = d.active()) return e->doc.get();
  // A list window is active: the document window that was active before it.
  if (DocEntry* e = d.findByChild(d.activeChild())) return e->doc.get();
  return nullptr;
}

HMENU FrameMarks::signetMenu() const {
  HMENU bar = GetMenu(frame_.frameWindow());
  const int n = GetMenuItemCount(bar);
  for (int i = 0; i < n; ++i) {
    HMENU sub = GetSubMenu(bar, i);
    if (sub && GetMenuState(sub, IDM_BOOKMARK, MF_BYCOMMAND) != static_cast<UINT>(-1))
      return sub;
  }
  return nullptr;
}

void FrameMarks::arrange() {
  if (ReadUserBool(kSettingsSection, kAutoArrangeWindows.key, kAutoArrangeWindows.fallback))
    frame_.tileWindowsHorizontally();
}

void FrameMarks::documentLoaded(AudioDocument& doc) { readBookmarkFile(doc); }

void FrameMarks::documentSaved(const AudioDocument& doc) {
  const BookmarkFileResult r = writeBookmarkFile(doc, [](int ms) { Sleep(static_cast<DWORD>(ms)); });
  const std::string message = bookmarkFileMessage(r, bookmarkFilePath(doc.name));
  if (!message.empty()) frame_.prompts().show("Trelvox", message, BoxKind::Warning);
}

bool FrameMarks::listWindowActive() const {
  HWND active = reinterpret_cast<HWND>(SendMessageW(frame_.mdiClient(), WM_MDIGETACTIVE, 0, 0));
  return active && (active == bookmarkWindow_ || active == regionWindow_);
}

void FrameMarks::renameSelected() {
  HWND active = reinterpret_cast<HWND>(SendMessageW(frame_.mdiClient(), WM_MDIGETACTIVE, 0, 0));
  if (active == bookmarkWindow_ && active) bookmarkCommand(IDM_BML_RENAME);
  else if (active == regionWindow_ && active) regionCommand(IDM_RGL_RENAME);
}

void FrameMarks::space() {
  HWND active = reinterpret_cast<HWND>(SendMessageW(frame_.mdiClient(), WM_MDIGETACTIVE, 0, 0));
  if (active == bookmarkWindow_ && active) bookmarkCommand(IDM_BML_GO);
  else if (active == regionWindow_ && active) regionCommand(IDM_RGL_PLAY);
}

void FrameMarks::onListCommand(HWND window, int id) {
  if (window == bookmarkWindow_) bookmarkCommand(id);
  else if (window == regionWindow_) regionCommand(id);
}

LRESULT FrameMarks::onListNotify(HWND window, NMHDR* header) {
  if (window == bookmarkWindow_) return bookmarkNotify(header);
  if (window == regionWindow_) return regionNotify(header);
  return 0;
}

void FrameMarks::onListContextMenu(HWND window, POINT screen) {
  if (window == bookmarkWindow_) bookmarkMenu(screen);
  else if (window == regionWindow_) regionMenu(screen);
}

void FrameMarks::onListMouse(HWND window, UINT message, POINT client) {
  if (window == regionWindow_) regionDrag(message, client);
}

void FrameMarks::onListDestroyed(HWND window) {
  HMENU menu = signetMenu();
  if (window == bookmarkWindow_) {
    bookmarkWindow_ = nullptr;
    bookmarkRowDocs_.clear();
    for (int id = IDM_BOOKMARK_GO; id <= IDM_BOOKMARK_MENU_LAST; ++id)
      if (menu) DeleteMenu(menu, static_cast<UINT>(id), MF_BYCOMMAND);
  } else if (window == regionWindow_) {
    stopRegionPlayer();
    regionWindow_ = nullptr;
    dragging_ = false;
    for (int id = IDM_REGION_PLAY; id <= IDM_REGION_TO_CD; ++id)
      if (menu) DeleteMenu(menu, static_cast<UINT>(id), MF_BYCOMMAND);
  }
  HWND f = frame_.frameWindow();
  if (f) DrawMenuBar(f);
  // Not while the frame itself goes (its children are destroyed with it).
  if (f && IsWindowVisible(f)) arrange();
}

// ---- projects ----

std::string FrameMarks::title() const { return frameTitle(kProductTitle, ws_.projectPath); }

void FrameMarks::openProject(const std::string& path) {
  if (BusyDepth() > 0) {  // a task or dialog runs: the project waits for it
    frame_.defer([this, path] { openProject(path); });
    return;
  }
  MessageBoxPrompts p = frame_.prompts();
  ProjectCommands(ws_, *this, p).open(path);
  ws_.documents.clear();
  documentsChanged();
  refreshRegionList();
  if (!ws_.regions.empty() && !regionWindow_) openRegionList(false);
  frame_.UpdateUserInterface(true);
}

void FrameMarks::adoptRecovered(Workspace&& recovered) {
  if (ws_.projectPath.empty()) ws_.projectPath = recovered.projectPath;
  for (Region& r : recovered.regions) ws_.regions.push_back(std::move(r));
  documentsChanged();
  refreshRegionList();
  if (!ws_.regions.empty() && !regionWindow_) openRegionList(false);
  updateTitle();
  frame_.UpdateUserInterface(true);
}

bool FrameMarks::queryCloseProject() {
  // The documents were asked about one by one; what remains is the project and its regions.
  if (ws_.projectPath.empty() && ws_.regions.empty()) return true;
  MessageBoxPrompts p = frame_.prompts();
  const bool go = ProjectCommands(ws_, *this, p).offerSave();
  ws_.documents.clear();
  return go;
}

std::optional<std::string> FrameMarks::chooseProjectSavePath() {
  return projectFileDialog(frame_.frameWindow(), true, L"Sauver le Projet Sous", kSettingsSection, "SaveProjectAsDir");
}

bool FrameMarks::fileExists(const std::string& path) { return tv::fileExists(path); }

TaskResult FrameMarks::runWrite(const std::string& path, std::string* error) {
  syncDocuments();
  const TaskResult r = frame_.RunTask("Enregistrement du Projet",
                                      [&](IProgress& progress) { return writeProject(path, ws_, progress, error); });
  // The saved documents are no longer modified: their titles and the menus say so.
  for (const DocumentRef& d : ws_.documents) frame_.redrawDocument(*d);
  return r;
}

TaskResult FrameMarks::runRead(const std::string& path, std::string* error, std::string* caption) {
  syncDocuments();
  return frame_.RunTask("Chargement du Projet",
                        [&](IProgress& progress) { return readProject(path, ws_, progress, error, caption); });
}

// The workspace's documents are the open ones, copied in for each project command and let go
// after it (DocumentRef handles: a closed document must not live on in the workspace).
void FrameMarks::syncDocuments() {
  ws_.documents.clear();
  for (const DocEntry& e : frame_.frameDocuments().entries()) ws_.documents.push_back(e.doc);
}

void FrameMarks::closeAllDocuments() {
  frame_.frameDocuments().discardAll();
  ws_.documents.clear();
}

void FrameMarks::rebuildDocumentWindows() {
  FrameDocuments& docs = frame_.frameDocuments();
  HWND first = nullptr;
  for (const DocumentRef& d : ws_.documents) {
    if (docs.isOpen(d.get())) continue;
    if (!docs.addWindow(d)) continue;
    if (!first) first = docs.activeChild();
  }
  if (DocEntry* e = docs.findByChild(first)) docs.activateEntry(*e);
  syncDocuments();
}

void FrameMarks::updateTitle() {
  if (HWND f = frame_.frameWindow()) SetWindowTextW(f, wide(title()).c_str());
}

void FrameMarks::stopPlayback() {
  if (Transport* t = frame_.transport()) t->Stop();
  stopRegionPlayer();
}

void FrameMarks::startPlayback() {
  if (HWND f = frame_.frameWindow()) PostMessageW(f, WM_COMMAND, MAKEWPARAM(IDM_PLAY, 0), 0);
}

bool FrameMarks::playWhenOpen() { return ReadUserBool(kSettingsSection, kPlayWhenOpen.key, kPlayWhenOpen.fallback); }

}  // namespace tv
