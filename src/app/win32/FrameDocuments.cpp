// Documents of the frame: opening, creating, saving and closing them, and their windows.
#include "app/win32/FrameDocuments.h"

#include <commdlg.h>

#include <cwchar>

#include "app/CommandTable.h"
#include "app/FrameModel.h"
#include "app/win32/BusyScope.h"
#include "app/win32/FrameControls.h"
#include "app/win32/SaveAsDialog.h"
#include "app/win32/WindowObject.h"
#include "core/Path.h"
#include "audio/Transport.h"
#include "core/win32/ProgressTask.h"
#include "core/win32/WideText.h"
#include "document/DocumentCreate.h"
#include "document/EditCommands.h"
#include "document/Time.h"
#include "document/Undo.h"
#include "document/win32/DocumentDialogs.h"
#include "formats/AudioFile.h"
#include "formats/EncoderDialogs.h"
#include "formats/FormatTable.h"
#include "formats/Playlist.h"
#include "formats/SaveDispatch.h"
#include "formats/win32/EncoderDialogs.h"
#include "formats/win32/TagDialogWin32.h"
#include "settings/RecentFiles.h"
#include "settings/ShellSettings.h"
#include "settings/win32/RecentMenuWin32.h"
#include "store/BlockStore.h"
#include "store/BlockStreams.h"
#include "ui/win32/DocumentWindow.h"

namespace tv {

namespace {

bool samePath(const std::string& a, const std::string& b) { return _wcsicmp(wide(a).c_str(), wide(b).c_str()) == 0; }

// A task, dialog or menu runs a loop of its own: what would open or close documents waits for it.
bool busy() { return BusyDepth() > 0; }

}  // namespace

DocEntry* FrameDocuments::findByChild(HWND child) {
  for (auto& e : docs_)
    if (e.child == child) return &e;
  return nullptr;
}

DocEntry* FrameDocuments::active() {
  if (!frame_.mdiClient()) return nullptr;
  HWND child = reinterpret_cast<HWND>(SendMessageW(frame_.mdiClient(), WM_MDIGETACTIVE, 0, 0));
  return findByChild(child);
}

void FrameDocuments::activateEntry(DocEntry& e) {
  if (IsIconic(e.child)) SendMessageW(frame_.mdiClient(), WM_MDIRESTORE, reinterpret_cast<WPARAM>(e.child), 0);
  SendMessageW(frame_.mdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(e.child), 0);
}

HWND FrameDocuments::createChild(const std::string& title, DocumentRef doc) {
  std::wstring t = wide(title);
  MDICREATESTRUCTW mcs = {};
  mcs.szClass = DocumentWindow::className();
  mcs.szTitle = t.c_str();
  mcs.hOwner = appInstance();
  mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
  // The window owns its DocumentWindow from its first message on and deletes it when it goes.
  mcs.lParam = reinterpret_cast<LPARAM>(new DocumentWindow(doc));
  docs_.push_back({doc, nullptr});
  HWND child = reinterpret_cast<HWND>(SendMessageW(frame_.mdiClient(), WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  if (!child) {
    docs_.pop_back();
    return nullptr;
  }
  docs_.back().child = child;
  activeChild_ = child;
  frame_.documentsChanged();
  return child;
}

void FrameDocuments::destroyEntry(HWND child) {
  for (size_t i = 0; i < docs_.size(); ++i) {
    if (docs_[i].child != child) continue;
    DocumentRef keep = docs_[i].doc;  // the child's pointer stays valid until the child is gone
    if (Transport* t = frame_.transport()) t->ForgetDocument(keep.get());
    docs_.erase(docs_.begin() + static_cast<std::ptrdiff_t>(i));
    SendMessageW(frame_.mdiClient(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    break;
  }
  if (activeChild_ == child) activeChild_ = nullptr;
  frame_.documentsChanged();
}

void FrameDocuments::open(const std::string& path, bool activate) {
  if (!frame_.frameWindow()) return;
  if (busy()) {
    frame_.defer([this, path, activate] { open(path, activate); });
    return;
  }
  for (auto& e : docs_) {
    if (samePath(e.doc->name, path)) {
      activateEntry(e);
      return;
    }
  }
  BOOL maximised = FALSE;
  SendMessageW(frame_.mdiClient(), WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
  DocumentRef doc;
  std::string error;
  // A long file's window comes as soon as its peaks are known, inside the load's task: the frame is
  // busy and disabled until the task ends, so no command, playback, save, close or journal entry
  // reaches the document before its samples are all in. Shorter files, whose view would read
  // samples, come when loaded.
  HWND early = nullptr;
  EarlyView view;
  view.minFrames = int64_t{256} * std::max(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1);
  view.show = [&](const DocumentRef& d) {
    if (!frame_.frameWindow()) return;
    early = createChild(displayName(*d), d);
    if (!early) return;
    if (docs_.size() == 1 && maximised) SendMessageW(frame_.mdiClient(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(early), 0);
    // The views compute their columns from the peak files on their own threads: let them finish
    // (a fraction of a second at most) and paint, before the sample pass takes the processor.
    if (DocumentWindow* w = DocumentWindow::from(early)) {
      w->overview().engine().waitIdle(500);
      w->mainView().engine().waitIdle(500);
    }
    RedrawWindow(early, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  };
  const TaskResult r = frame_.RunTask(fileNameOf(path), [&](IProgress& progress) {
    TaskResult result = TaskResult::Failed;
    doc = loadDocumentFile(path, progress, &result, &error, &view);
    return result;
  });
  if (r == TaskResult::Done && doc) frame_.documentLoaded(*doc);
  if (r != TaskResult::Done || !doc) {
    // The window shown early goes with the load (its document holds no audio any more).
    if (early && frame_.frameWindow() && findByChild(early)) destroyEntry(early);
    if (r == TaskResult::Failed && frame_.frameWindow())
      frame_.MessageBoxUtf8(error.empty() ? "Impossible de lire le fichier \"" + path + "\"." : error, "Erreur Fichier",
                            MB_OK | MB_ICONWARNING);
    return;
  }
  if (!frame_.frameWindow()) return;
  HWND child = early && findByChild(early) ? early : createChild(displayName(*doc), doc);
  if (!child) return;
  if (child != early && docs_.size() == 1 && maximised)
    SendMessageW(frame_.mdiClient(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
  AddRecentFileFor(*doc, frame_.frameWindow());
  frame_.UpdateUserInterface(true);
  // The load wrote the whole file into the working folder: warn while there is room left to act.
  frame_.checkWorkingSpace(lowSpaceMessage(*doc));
  // "PlayWhenOpen": Play once the new child is the active one.
  if (ReadUserBool(kSettingsSection, kPlayWhenOpen.key, kPlayWhenOpen.fallback))
    PostMessageW(frame_.frameWindow(), WM_COMMAND, MAKEWPARAM(IDM_PLAY, 0), 0);
  if (ReadUserBool(kSettingsSection, kAutoArrangeWindows.key, kAutoArrangeWindows.fallback))
    frame_.tileWindowsHorizontally();
}

// New, Open, Close, Save, Save As, Close All, the recent files and the command bar's documents.
void FrameDocuments::registerCommands(CommandDispatch& commands) {
  commands.add(IDM_NEW, [this](int32_t) { create(); });
  commands.add(IDM_OPEN, [this](int32_t) { showOpenDialog(); });
  commands.add(IDM_CLOSE, [this](int32_t) { closeActive(); });
  commands.add(IDM_SAVE, [this](int32_t) {
    if (DocEntry* e = active()) save(*e, false);
  });
  commands.add(IDM_SAVE_AS, [this](int32_t) {
    if (DocEntry* e = active()) save(*e, true);
  });
  commands.add(IDM_EDIT_TAGS, [this](int32_t) { editTags(); });
  commands.add(IDM_CLOSE_ALL, [this](int32_t) {
    std::vector<HWND> children;
    for (auto& d : docs_) children.push_back(d.child);
    for (HWND c : children)
      if (!close(c)) break;
  });
  commands.addRange(IDM_RECENT_FIRST, IDM_RECENT_LAST, [this](int32_t id) {
    const int slot = recentSlotAt(GetSubMenu(GetMenu(frame_.frameWindow()), 0), id);
    if (slot > 0) {
      std::string path = settingsStore().readUserPath("Recent", recentFileKey(slot));
      if (!path.empty()) open(path, true);
    }
    frame_.UpdateUserInterface(true);
  });
  commands.addRange(IDC_DOC_ENTRY_FIRST, IDC_DOC_ENTRY_LAST, [this](int32_t id) {
    const size_t index = static_cast<size_t>(id - IDC_DOC_ENTRY_FIRST);
    if (index < docs_.size()) activateEntry(docs_[index]);
  });
}

constexpr const char* kReplaceFileQuestion = "Ce nom de fichier existe déjà. Voulez-vous le remplacer?";

// "Edit Audio Tags" over the active document's tags; a changed value marks it modified.
void FrameDocuments::editTags() {
  DocEntry* e = active();
  if (!e || busy()) return;
  DocumentRef doc = e->doc;
  bool changed;
  {
    BusyScope loop;
    changed = ShowTagDialog(doc->tags, frame_.frameWindow());
  }
  if (!changed) return;
  doc->modified = 1;
  frame_.UpdateUserInterface(true);
}

void FrameDocuments::create() {
  if (busy()) return;
  if (Transport* t = frame_.transport()) t->Stop();  // a new file starts in silence
  DocumentRef doc = createUntitledDocument(settingsStore(), names(), [this](NewFileDialogModel& model) {
    BusyScope loop;
    return runNewFileDialog(frame_.frameWindow(), model);
  });
  if (!doc || !frame_.frameWindow()) return;
  createChild(doc->name, doc);
  frame_.UpdateUserInterface(true);
  if (ReadUserBool(kSettingsSection, kAutoArrangeWindows.key, kAutoArrangeWindows.fallback))
    frame_.tileWindowsHorizontally();
}

bool FrameDocuments::askSave(DocEntry& entry) {
  if (!needsSavePrompt(*entry.doc)) return true;
  DocumentRef keep = entry.doc;
  HWND child = entry.child;
  const int answer = frame_.MessageBoxUtf8(savePromptText(*keep), "Trelvox", MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  DocEntry* still = findByChild(child);
  return still && save(*still, false);  // agreed only when the save succeeded
}

bool FrameDocuments::closeActive() {
  DocEntry* e = active();
  return e ? close(e->child) : false;
}

bool FrameDocuments::close(HWND child) {
  if (busy()) return false;
  DocEntry* e = findByChild(child);
  if (!e) return false;
  if (!askSave(*e)) return false;
  e = findByChild(child);
  if (!e) return false;
  AddRecentFileFor(*e->doc, frame_.frameWindow());
  destroyEntry(child);
  frame_.UpdateUserInterface(true);
  if (!docs_.empty() && ReadUserBool(kSettingsSection, kAutoArrangeWindows.key, kAutoArrangeWindows.fallback))
    frame_.tileWindowsHorizontally();
  return true;
}

bool FrameDocuments::queryCloseAll() {
  std::vector<HWND> children;
  for (auto& e : docs_) children.push_back(e.child);
  for (HWND c : children) {
    DocEntry* e = findByChild(c);
    if (!e) continue;
    if (!askSave(*e)) return false;
    if ((e = findByChild(c))) AddRecentFileFor(*e->doc, frame_.frameWindow());
  }
  // Projects come with their own module; with none open there is nothing more to ask.
  return true;
}

bool FrameDocuments::save(DocEntry& entry, bool forceAsk) {
  std::string path = entry.doc->name;
  if (forceAsk || !hasFileName(*entry.doc)) {
    // A piece of an automatic split is named like a file but has no folder: offered as it is.
    const std::string& name = entry.doc->name;
    const std::string initial = hasFileName(*entry.doc) ? fileNameOf(name)
                                : extensionOf(name).empty() ? name + ".wav" : fileNameOf(name);
    HWND child = entry.child;
    std::optional<std::string> chosen = askSaveAsPath(frame_.frameWindow(), initial, L"Enregistrer le Fichier Sous");
    if (!chosen) return false;
    path = *chosen;
    DocEntry* still = findByChild(child);
    if (!still) return false;
    return write(*still, path, true);
  }
  return write(entry, path);
}

bool FrameDocuments::write(DocEntry& entry, const std::string& path, bool showOptions) {
  const std::string ext = asciiLower(extensionOf(path));
  if (ext == ".ra" || ext == ".ram" || ext == ".rm") {
    if (frame_.MessageBoxUtf8("Trelvox ne peut pas enregistrer dans ce format.\n\nVoulez-vous choisir un autre nom ou format ?",
                              "Trelvox", MB_YESNO | MB_ICONQUESTION) == IDYES)
      return save(entry, true);
    return false;
  }
  DocumentRef doc = entry.doc;
  HWND child = entry.child;
  // The encoder must be there (the user may be asked to locate it) before its options are asked.
  std::string why;
  bool declined = false;
  if (!CanSaveFormat(ext, &why, &declined)) {
    if (!declined && frame_.frameWindow())
      frame_.MessageBoxUtf8(cannotCreateMessage(path) + (why.empty() ? "" : "\n\n" + why), "Erreur", MB_OK | MB_ICONWARNING);
    return false;
  }
  // A playlist also writes "<name>.mp3" beside it: replacing one that is there is asked as the
  // Save As dialog asks for the target itself.
  if (isPlaylistExtension(ext) && fileExists(playlistMp3Path(path)) && frame_.frameWindow() &&
      frame_.MessageBoxUtf8(kReplaceFileQuestion, "Trelvox", MB_YESNO | MB_ICONWARNING) != IDYES)
    return false;
  if (showOptions) {
    BusyScope loop;
    if (!ShowSaveOptions(ext, doc->sound.sampleRate, doc->sound.channels, frame_.frameWindow())) return false;
  }
  // A disk that filled up in the working folder may have lost the last edit: warn before it is
  // saved (the save itself goes on: it writes elsewhere and keeps what the document holds).
  frame_.checkWorkingSpace(lowSpaceMessage(*doc));
  if (!findByChild(child)) return false;
  // The save goes to a temporary file beside the target, which replaces the target only once
  // complete: a failure or a Cancel leaves it as it was.
  bool lostAudio = false;
  std::string error;
  const TaskResult r = frame_.RunTask("Enregistrement en cours...", [&](IProgress& progress) {
    SaveRequest request;
    request.source = openBlockReader(doc->sound);
    request.target = path;
    request.tags = &doc->tags;
    const TaskResult result = SaveAudioFile(request, progress, &error);
    lostAudio = request.source->readStatus() != kSourceReady;
    return result;
  });
  if (r != TaskResult::Done) {
    if (r != TaskResult::Cancelled && frame_.frameWindow()) {
      // Say why: audio of the document that could not be read, or a target that could not be written.
      const std::string message =
          lostAudio ? "Une partie de l'audio du document ne peut plus être lue dans le dossier de travail \"" +
                          blockStore().folder() + "\". Le fichier \"" + path + "\" n'a pas été modifié."
          : !error.empty() ? error
                           : cannotCreateMessage(path);
      frame_.MessageBoxUtf8(message, "Erreur", MB_OK | MB_ICONWARNING);
    }
    return false;
  }
  doc->name = path;
  markDocumentSaved(*doc);
  frame_.documentSaved(*doc);
  if (findByChild(child)) SetWindowTextW(child, wide(displayName(*doc)).c_str());
  AddRecentFileFor(*doc, frame_.frameWindow());
  frame_.UpdateUserInterface(true);
  return true;
}


DocumentRef FrameDocuments::activeDocument() {
  DocEntry* e = active();
  return e ? e->doc : DocumentRef();
}

void FrameDocuments::showOpenDialog() {
  std::vector<wchar_t> buffer(32768, L'\0');
  std::wstring dir = wide(ReadUserString(kSettingsSection, "OpenFileDir", ""));
  OPENFILENAMEW ofn = {sizeof(ofn)};
  ofn.hwndOwner = frame_.frameWindow();
  const std::wstring filter = wide(fileDialogFilter(openFileTypes()));
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
  ofn.lpstrTitle = L"Ouvrir le Dossier";
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_EXPLORER;
  BOOL ok;
  {
    BusyScope loop;
    ok = GetOpenFileNameW(&ofn);
  }
  if (!ok) return;
  // One file: the full path; several: the folder, then each name, NUL-separated.
  std::vector<std::string> parts;
  for (const wchar_t* p = buffer.data(); *p; p += wcslen(p) + 1) parts.push_back(narrow(p, wcslen(p)));
  std::vector<std::string> paths;
  if (parts.size() == 1) {
    paths = parts;
  } else {
    for (size_t i = 1; i < parts.size(); ++i)
      if (auto joined = joinPath(parts[0], parts[i])) paths.push_back(*joined);
  }
  if (paths.empty()) return;
  WriteUserString(kSettingsSection, "OpenFileDir", paths[0].substr(0, paths[0].size() - fileNameOf(paths[0]).size()));
  for (const auto& p : paths) open(p, true);
}

void FrameDocuments::childActivated() {
  HWND child = reinterpret_cast<HWND>(SendMessageW(frame_.mdiClient(), WM_MDIGETACTIVE, 0, 0));
  activeChild_ = findByChild(child) ? child : nullptr;
}

bool FrameDocuments::isOpen(const AudioDocument* doc) const {
  for (const DocEntry& e : docs_)
    if (e.doc.get() == doc) return true;
  return false;
}

std::vector<std::string> FrameDocuments::names() const {
  std::vector<std::string> names;
  for (auto& e : docs_) names.push_back(displayName(*e.doc));
  return names;
}

bool FrameDocuments::addWindow(const DocumentRef& doc) {
  if (!createChild(displayName(*doc), doc)) return false;
  frame_.UpdateUserInterface(true);
  return true;
}

void FrameDocuments::discardAll() {
  std::vector<HWND> children;
  for (const DocEntry& e : docs_) children.push_back(e.child);
  for (HWND c : children) destroyEntry(c);
  frame_.documentsChanged();
  frame_.UpdateUserInterface(true);
}

bool FrameDocuments::saveOpen(const AudioDocument& doc) {
  for (auto& e : docs_)
    if (e.doc.get() == &doc) return save(e, false);
  return false;
}

}  // namespace tv
