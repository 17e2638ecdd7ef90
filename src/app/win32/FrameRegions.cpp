// FrameMarks: the region commands and the region list window "Liste des Zones" with its player.
#include <windows.h>
#include <commdlg.h>

#include "app/win32/BurnFlow.h"
#include "app/win32/BusyScope.h"
#include "app/win32/FrameMarks.h"
#include "app/win32/MarkDialogs.h"
#include "audio/WaveOutDevice.h"
#include "core/CommandIds.h"
#include "core/File.h"
#include "core/Path.h"
#include "core/win32/WideText.h"
#include "document/DocumentCreate.h"
#include "document/Regions.h"
#include "document/Time.h"
#include "formats/FormatTable.h"
#include "formats/SaveDispatch.h"
#include "settings/Settings.h"
#include "settings/ShellSettings.h"
#include "app/win32/ManualWin32.h"
#include "store/BlockStreams.h"

namespace tv {

namespace {
constexpr UINT_PTR kDragScrollTimer = 1;

// Saves a sound under `path` in the format of its extension; false (with the message shown) on failure.
bool saveSound(FrameMarksHost& frame, const Sound& sound, const std::string& path) {
  std::string error;
  const TaskResult r = frame.RunTask("Enregistrement en cours...", [&](IProgress& progress) {
    SaveRequest request;
    request.source = openBlockReader(sound);
    request.target = path;
    return SaveAudioFile(request, progress, &error);
  });
  if (r == TaskResult::Failed)
    frame.prompts().show("Erreur", error.empty() ? "Impossible d'ouvrir et d'écrire sur le fichier \"" + path + "\"." : error,
                         BoxKind::Error);
  return r == TaskResult::Done;
}
}  // namespace

void FrameMarks::addRegion() {
  AudioDocument* doc = activeDocument();
  if (!doc) return;
  MessageBoxPrompts prompts = frame_.prompts();
  std::string proposal = defaultRegionName(*doc);
  for (;;) {
    auto name = askMarkName(frame_.frameWindow(), kRegionNamePrompt, proposal);
    if (!name) return;
    if (name->empty()) continue;
    proposal = *name;
    stopRegionPlayer();
    const NameCheck check = checkNewRegionName(ws_.regions, *name, prompts);
    if (check == NameCheck::Stop) return;
    if (check == NameCheck::AskAgain) continue;
    if (ws_.regions.size() >= 255) {
      prompts.show("Trelvox", "La liste des zones en a déjà 255, le plus grand nombre qu'un projet puisse garder.",
                   BoxKind::Warning);
      refreshRegionList();
      return;
    }
    ws_.regions.push_back(createRegion(*doc, *name));
    if (regionWindow_) refreshRegionList({ws_.regions.size() - 1});
    else openRegionList(false);
    return;
  }
}

void FrameMarks::openRegionList(bool activate) {
  if (regionWindow_) {
    if (activate) SendMessageW(frame_.mdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(regionWindow_), 0);
    refreshRegionList();
    return;
  }
  regionWindow_ = createMarkListWindow(frame_.mdiClient(), L"Liste des Zones", *this, true,
                                       {{L"Nom", 200}, {L"Temps", 120}, {L"Fichier", 110}});
  if (!regionWindow_) return;
  if (!regionPlayer_) regionPlayer_.reset(new Player(createSystemWaveOut(), this, nullptr));
  if (HMENU menu = signetMenu()) {
    const std::pair<UINT, const wchar_t*> items[] = {
        {IDM_REGION_PLAY, L"Jouer la Zone"},
        {IDM_REGION_RENAME, L"Renommer Zone"},
        {IDM_REGION_SAVE, L"Enregistrer Zone..."},
        {IDM_REGION_COPY_NEW, L"Copier Zone vers Nouveau Dossier"},
        {IDM_REGION_DELETE, L"Supprimer Zone(s)"},
        {IDM_REGION_DELETE_ALL, L"Supprimer toutes les Zones"},
        {IDM_REGION_EXPORT, L"Exporter Zone(s) vers le Répertoire"},
        {IDM_REGION_TO_CD, L"Copier Zone(s) vers le CD..."}};
    for (auto [id, text] : items) AppendMenuW(menu, MF_STRING, id, text);
    DrawMenuBar(frame_.frameWindow());
  }
  refreshRegionList();
  arrange();
}

void FrameMarks::refreshRegionList(const std::vector<size_t>& selected) {
  if (!regionWindow_) return;
  HWND list = markList(regionWindow_);
  std::vector<std::vector<std::string>> rows;
  for (const Region& r : ws_.regions) {
    const RegionRow row = regionRow(r);
    rows.push_back({row.name, row.time, row.source});
  }
  setListRows(list, rows, selected.empty() ? selectedListRows(list) : selected);
  refreshRegionMenu();
}

void FrameMarks::refreshRegionMenu() {
  HMENU menu = signetMenu();
  if (!menu || !regionWindow_) return;
  const bool any = !selectedListRows(markList(regionWindow_)).empty();
  for (UINT id : {IDM_REGION_PLAY, IDM_REGION_RENAME, IDM_REGION_SAVE, IDM_REGION_COPY_NEW, IDM_REGION_DELETE,
                  IDM_REGION_EXPORT, IDM_REGION_TO_CD})
    EnableMenuItem(menu, id, MF_BYCOMMAND | (any ? MF_ENABLED : MF_GRAYED));
  EnableMenuItem(menu, IDM_REGION_DELETE_ALL, MF_BYCOMMAND | (ws_.regions.empty() ? MF_GRAYED : MF_ENABLED));
}

void FrameMarks::stopRegionPlayer() {
  if (regionPlayer_ && regionPlayer_->IsActive()) regionPlayer_->Stop();
}

void FrameMarks::regionCommand(int id) {
  if (!regionWindow_) return;
  const bool any = !selectedListRows(markList(regionWindow_)).empty();
  MessageBoxPrompts prompts = frame_.prompts();
  switch (id) {
    case IDM_RGL_PLAY:
      if (any || (regionPlayer_ && regionPlayer_->IsActive())) playRegion();
      break;
    case IDM_RGL_SELECT:
      if (any) selectRegionInDocument();
      break;
    case IDM_RGL_RENAME:
      if (any) {
        HWND list = markList(regionWindow_);
        SetFocus(list);
        ListView_EditLabel(list, static_cast<int>(selectedListRows(list)[0]));
      }
      break;
    case IDM_RGL_SAVE:
      if (any) saveRegion();
      break;
    case IDM_RGL_COPY_NEW:
      if (any) copyRegionsToNew();
      break;
    case IDM_RGL_DELETE:
      if (any && prompts.show("Confirmer la suppression", "Supprimer les zones sélectionnées?", BoxKind::YesNo) ==
                     BoxAnswer::Yes)
        deleteSelectedRegions();
      break;
    case IDM_RGL_DELETE_ALL:
      if (!ws_.regions.empty() && prompts.show("Confirmer la Suppression Totale",
                                               "Supprimer toutes les zones sélectionnées?",
                                               BoxKind::YesNo) == BoxAnswer::Yes)
        deleteAllRegions();
      break;
    case IDM_RGL_EXPORT:
      if (any) exportRegions();
      break;
    case IDM_RGL_TO_CD:
      if (any) burnRegions();
      break;
    case IDM_RGL_ASSEMBLE:
      if (!ws_.regions.empty()) assembleRegions();
      break;
    case IDM_RGL_HELP:
      openManual(regionWindow_);
      break;
    default:
      break;
  }
}

// The selected regions, in the list's order, become the tracks of an audio CD.
void FrameMarks::burnRegions() {
  std::vector<SourceRef> tracks;
  for (size_t row : selectedListRows(markList(regionWindow_)))
    if (row < ws_.regions.size()) tracks.push_back(openBlockReader(ws_.regions[row].sound));
  if (tracks.empty()) return;
  MessageBoxPrompts prompts = frame_.prompts();
  burnAudioTracks(regionWindow_ ? regionWindow_ : frame_.frameWindow(), prompts,
                  [this](const std::string& title, const std::function<TaskResult(IProgress&)>& job) {
                    return frame_.RunTask(title, job);
                  },
                  std::move(tracks));
}

void FrameMarks::playRegion() {
  if (!regionPlayer_) regionPlayer_.reset(new Player(createSystemWaveOut(), this, nullptr));
  if (regionPlayer_->IsActive()) {
    regionPlayer_->Stop();
    return;
  }
  const std::vector<size_t> rows = selectedListRows(markList(regionWindow_));
  if (rows.empty() || rows[0] >= ws_.regions.size()) return;
  regionPlayer_->Start(openBlockReader(ws_.regions[rows[0]].sound), ReadUserInt(kSettingsSection, "SoundOutDevice", 0));
  refreshRegionMenu();
}

void FrameMarks::selectRegionInDocument() {
  const std::vector<size_t> rows = selectedListRows(markList(regionWindow_));
  if (rows.empty() || rows[0] >= ws_.regions.size()) return;
  const Region& r = ws_.regions[rows[0]];
  FrameDocuments& docs = frame_.frameDocuments();
  for (const DocEntry& e : docs.entries()) {
    if (!sameMarkName(displayName(*e.doc), r.sourceName)) continue;
    DocumentRef ref = e.doc;
    AudioDocument& d = *ref;
    const int32_t len = soundLength(d.sound);
    d.selectionStart = std::clamp(msToFrames(r.startMs, d.sound.sampleRate), 0, len);
    d.selectionEnd = std::clamp(msToFrames(r.endMs, d.sound.sampleRate), d.selectionStart, len);
    d.cursor = d.selectionStart;
    if (DocEntry* entry = docs.findByChild(e.child)) docs.activateEntry(*entry);
    frame_.redrawDocument(d);
    frame_.showPosition(ref, d.cursor);
    if (ReadUserBool(kSettingsSection, "PlayRegion", false)) startPlayback();
    return;
  }
}

void FrameMarks::saveRegion() {
  stopRegionPlayer();
  const std::vector<size_t> rows = selectedListRows(markList(regionWindow_));
  if (rows.empty() || rows[0] >= ws_.regions.size()) return;
  // "Audio Files": every save type's patterns in one.
  std::string patterns;
  for (const std::string& e : exportExtensions()) patterns += (patterns.empty() ? "*" : ";*") + e;
  std::wstring filter = wide("Audio Files");
  filter.push_back(L'\0');
  filter += wide(patterns);
  filter.push_back(L'\0');
  filter.push_back(L'\0');
  for (;;) {
    wchar_t file[MAX_PATH] = {};
    const std::wstring initial = wide(filterMarkName(ws_.regions[rows[0]].name));
    wcsncpy(file, initial.c_str(), MAX_PATH - 1);
    const std::wstring dir = wide(ReadUserString(kSettingsSection, "SaveRegionDir", ""));
    OPENFILENAMEW ofn = {};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = frame_.frameWindow();
    ofn.lpstrFilter = filter.c_str();
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrTitle = L"Enregistrer la Zone Sous";
    ofn.lpstrDefExt = L"wav";
    ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
    ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    BOOL ok;
    {
      BusyScope loop;
      ok = GetSaveFileNameW(&ofn);
    }
    if (!ok) return;
    const std::string path = narrow(file, wcslen(file));
    WriteUserString(kSettingsSection, "SaveRegionDir", path.substr(0, path.size() - fileNameOf(path).size()));
    if (tv::fileExists(path)) {
      const BoxAnswer a = frame_.prompts().show("Trelvox", "Ce nom de fichier existe déjà. Voulez-vous le remplacer?",
                                                BoxKind::YesNoCancel);
      if (a == BoxAnswer::No) continue;
      if (a != BoxAnswer::Yes) return;
    }
    saveSound(frame_, ws_.regions[rows[0]].sound, path);
    return;
  }
}

void FrameMarks::copyRegionsToNew() {
  FrameDocuments& docs = frame_.frameDocuments();
  for (size_t i : selectedListRows(markList(regionWindow_))) {
    if (i >= ws_.regions.size()) continue;
    Sound copy(ws_.regions[i].sound);
    DocumentRef d = documentFromSound(copy, docs.names());
    docs.addWindow(d);
  }
  arrange();
}

void FrameMarks::deleteSelectedRegions() {
  stopRegionPlayer();
  const std::vector<size_t> rows = selectedListRows(markList(regionWindow_));
  for (auto it = rows.rbegin(); it != rows.rend(); ++it)
    if (*it < ws_.regions.size()) ws_.regions.erase(ws_.regions.begin() + static_cast<std::ptrdiff_t>(*it));
  setListRows(markList(regionWindow_), {});
  refreshRegionList();
}

void FrameMarks::deleteAllRegions() {
  stopRegionPlayer();
  ws_.regions.clear();
  refreshRegionList();
}

void FrameMarks::exportRegions() {
  stopRegionPlayer();
  const std::vector<size_t> rows = selectedListRows(markList(regionWindow_));
  auto choice = runExportDialog(frame_.frameWindow());
  if (!choice) return;
  MessageBoxPrompts prompts = frame_.prompts();
  for (size_t i : rows) {
    if (i >= ws_.regions.size()) continue;
    const Region& r = ws_.regions[i];
    std::string target;
    switch (regionExportTarget(choice->folder, r.name, choice->extension, &target)) {
      case ExportTarget::InvalidName:
        prompts.show(kInvalidFileNameCaption, invalidRegionFileNameText(r.name), BoxKind::Error);
        return;
      case ExportTarget::TooLong:
        prompts.show("Erreur", exportPathTooLongText(r.name), BoxKind::Error);
        return;
      case ExportTarget::Ready:
        break;
    }
    if (tv::fileExists(target) && prompts.show("Trelvox", regionExistsInFolderText(r.name), BoxKind::YesNo) != BoxAnswer::Yes)
      return;
    if (!saveSound(frame_, r.sound, target)) return;
  }
}

void FrameMarks::assembleRegions() {
  // The dialog opens with no region too: its empty list tells the user there is nothing to join yet.
  std::vector<std::string> names;
  for (const Region& r : ws_.regions) names.push_back(r.name);
  auto order = runAssembleDialog(frame_.frameWindow(), names, [this](size_t i) {
    if (!regionPlayer_) regionPlayer_.reset(new Player(createSystemWaveOut(), this, nullptr));
    if (regionPlayer_->IsActive()) regionPlayer_->Stop();
    else if (i < ws_.regions.size())
      regionPlayer_->Start(openBlockReader(ws_.regions[i].sound), ReadUserInt(kSettingsSection, "SoundOutDevice", 0));
  });
  stopRegionPlayer();
  if (!order || order->empty()) return;
  // Each entry its own copy of the sound, as the assembly list holds them.
  std::vector<Sound> copies;
  for (size_t i : *order)
    if (i < ws_.regions.size()) copies.emplace_back(ws_.regions[i].sound);
  std::vector<const Sound*> pieces;
  for (const Sound& s : copies) pieces.push_back(&s);
  const bool gap = ReadUserBool(kSettingsSection, "AutoGap", true);
  const int32_t gapMs = clampGapMs(ReadUserInt(kSettingsSection, "AutoGapTime", 300));
  Sound result;
  const TaskResult r = frame_.RunTask(
      "Insérer Fichier", [&](IProgress& progress) { return assembleSounds(pieces, gap, gapMs, result, progress); });
  if (r == TaskResult::Failed) frame_.prompts().show("Erreur", "Les zones n'ont pas pu être assemblées.", BoxKind::Error);
  if (r != TaskResult::Done) return;
  FrameDocuments& docs = frame_.frameDocuments();
  DocumentRef d = documentFromSound(result, docs.names());
  docs.addWindow(d);
  arrange();
}

LRESULT FrameMarks::regionNotify(NMHDR* header) {
  if (header->idFrom != IDC_MARK_LIST) return 0;
  switch (header->code) {
    case NM_DBLCLK:
      regionCommand(IDM_RGL_PLAY);
      return 0;
    case LVN_ITEMCHANGED:
      refreshRegionMenu();
      return 0;
    case LVN_KEYDOWN:
      if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_SPACE) regionCommand(IDM_RGL_PLAY);
      return 0;
    case LVN_BEGINLABELEDITW:
      return FALSE;
    case LVN_ENDLABELEDITW: {
      // A region's new name is taken as typed.
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      if (info->item.pszText && info->item.iItem >= 0 && static_cast<size_t>(info->item.iItem) < ws_.regions.size()) {
        ws_.regions[static_cast<size_t>(info->item.iItem)].name = narrow(info->item.pszText, wcslen(info->item.pszText));
        refreshRegionList();
      }
      return FALSE;
    }
    case LVN_BEGINDRAG: {
      auto* info = reinterpret_cast<NMLISTVIEW*>(header);
      dragRow_ = info->iItem;
      dragging_ = dragRow_ >= 0;
      if (dragging_) {
        SetCapture(regionWindow_);
        SetTimer(regionWindow_, kDragScrollTimer, 150, nullptr);
      }
      return 0;
    }
  }
  return 0;
}

void FrameMarks::regionDrag(UINT message, POINT client) {
  if (!dragging_) return;
  if (message == WM_CAPTURECHANGED) {
    dragging_ = false;
    KillTimer(regionWindow_, kDragScrollTimer);
    return;
  }
  if (message != WM_LBUTTONUP) return;
  dragging_ = false;
  KillTimer(regionWindow_, kDragScrollTimer);
  ReleaseCapture();
  HWND list = markList(regionWindow_);
  const size_t from = static_cast<size_t>(dragRow_);
  const int row = listRowAt(list, client);
  size_t to;
  if (row >= 0) to = static_cast<size_t>(row) > from ? static_cast<size_t>(row) + 1 : static_cast<size_t>(row);
  else {
    // Beyond the rows: before the first when above the first row's middle, else after the last.
    RECT first = {};
    const bool above = ListView_GetItemRect(list, 0, &first, LVIR_BOUNDS) && client.y < first.top;
    to = above ? 0 : ws_.regions.size();
  }
  moveRegion(ws_.regions, from, to);
  const size_t landed = to > from ? to - 1 : to;
  setListRows(list, {});
  refreshRegionList({std::min(landed, ws_.regions.empty() ? 0 : ws_.regions.size() - 1)});
}

void FrameMarks::onListTimer(HWND window, UINT_PTR id) {
  if (window != regionWindow_ || id != kDragScrollTimer || !dragging_) return;
  // Near the top or bottom edge the list scrolls by one row every tick.
  HWND list = markList(regionWindow_);
  POINT p;
  GetCursorPos(&p);
  ScreenToClient(list, &p);
  RECT r;
  GetClientRect(list, &r);
  RECT item = {};
  const int rowHeight = ListView_GetItemRect(list, 0, &item, LVIR_BOUNDS) ? item.bottom - item.top : 16;
  if (p.y < r.top + 2 * rowHeight) ListView_Scroll(list, 0, -rowHeight);
  else if (p.y > r.bottom - rowHeight) ListView_Scroll(list, 0, rowHeight);
}

void FrameMarks::regionMenu(POINT screen) {
  HWND list = markList(regionWindow_);
  const bool row = !selectedListRows(list).empty();
  const UINT rowState = row ? MF_ENABLED : MF_GRAYED;
  const UINT anyState = ws_.regions.empty() ? MF_GRAYED : MF_ENABLED;
  const bool playing = regionPlayer_ && regionPlayer_->IsActive();
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING | (playing ? MF_ENABLED : rowState), IDM_RGL_PLAY, playing ? L"Stop" : L"Jouer");
  AppendMenuW(menu, MF_STRING | rowState, IDM_RGL_SELECT, L"Sélectionner");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | rowState, IDM_RGL_RENAME, L"Renommer");
  AppendMenuW(menu, MF_STRING | rowState, IDM_RGL_SAVE, L"Enregistrer");
  AppendMenuW(menu, MF_STRING | rowState, IDM_RGL_COPY_NEW, L"Copier vers Nouveau");
  AppendMenuW(menu, MF_STRING | rowState, IDM_RGL_DELETE, L"Supprimer");
  AppendMenuW(menu, MF_STRING | anyState, IDM_RGL_DELETE_ALL, L"Tout Supprimer");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING | rowState, IDM_RGL_EXPORT, L"Exporter Zone(s) vers le Répertoire");
  AppendMenuW(menu, MF_STRING | rowState, IDM_RGL_TO_CD, L"Copier Zone(s) vers le CD...");
  AppendMenuW(menu, MF_STRING | anyState, IDM_RGL_ASSEMBLE, L"Assembler");
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, IDM_RGL_HELP, L"&Aide");
  const int id = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, screen.x, screen.y, 0, regionWindow_, nullptr);
  DestroyMenu(menu);
  if (id) regionCommand(id);
}

}  // namespace tv
