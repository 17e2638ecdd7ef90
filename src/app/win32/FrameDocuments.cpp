// Documents of the frame: opening, creating, saving and closing them, and what arrives from outside
// (a second start's command line, dropped files).
#include <windows.h>
#include <shellapi.h>
#include <commdlg.h>

#include <cwchar>

#include "app/FrameModel.h"
#include "app/Handoff.h"
#include "app/win32/FrameControls.h"
#include "app/win32/FrameEdits.h"
#include "app/win32/MainFrame.h"
#include "core/File.h"
#include "core/Path.h"
#include "core/Replacement.h"
#include "core/win32/ProgressTask.h"
#include "core/win32/TaskProgress.h"
#include "core/win32/WideText.h"
#include "document/DocumentCreate.h"
#include "document/EditCommands.h"
#include "document/Time.h"
#include "document/Undo.h"
#include "document/win32/DocumentDialogs.h"
#include "formats/AudioFile.h"
#include "formats/EncoderDialogs.h"
#include "formats/FormatTable.h"
#include "formats/SaveDispatch.h"
#include "formats/win32/EncoderDialogs.h"
#include "settings/RecentFiles.h"
#include "settings/ShellSettings.h"
#include "settings/win32/RecentMenuWin32.h"
#include "store/BlockStore.h"
#include "store/BlockStreams.h"
#include "pipeline/Pump.h"
#include "ui/win32/DocumentWindow.h"

namespace tv {

namespace {

bool samePath(const std::string& a, const std::string& b) { return _wcsicmp(wide(a).c_str(), wide(b).c_str()) == 0; }

class FrameJob : public ProgressTask {
 public:
  explicit FrameJob(const std::function<int(IProgress&)>& job) : job_(job) {}
  bool Run() override {
    TaskProgress progress(*this);
    const int r = job_(progress);
    status = r == 0 || r == 1 ? r : 2;
    return status == 0;
  }

 private:
  const std::function<int(IProgress&)>& job_;
};

std::string fromAnsi(const std::string& bytes) {
  if (bytes.empty()) return bytes;
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), w.data(), n);
  return narrow(w);
}

}  // namespace

int MainFrame::RunTask(const std::string& title, const std::function<int(IProgress&)>& job) {
  FrameJob task(job);  // RunWithProgress counts it as busy
  task.title = title;
  RunWithProgress(task, hwnd);
  return task.status;
}

DocEntry* MainFrame::findByChild(HWND child) {
  for (auto& e : docs_)
    if (e.child == child) return &e;
  return nullptr;
}

DocumentRef MainFrame::activeDocument() {
  DocEntry* e = active();
  return e ? e->doc : DocumentRef();
}

DocEntry* MainFrame::active() {
  if (!mdiClient_) return nullptr;
  HWND child = reinterpret_cast<HWND>(SendMessageW(mdiClient_, WM_MDIGETACTIVE, 0, 0));
  return findByChild(child);
}

void MainFrame::activateEntry(DocEntry& e) {
  if (IsIconic(e.child)) SendMessageW(mdiClient_, WM_MDIRESTORE, reinterpret_cast<WPARAM>(e.child), 0);
  SendMessageW(mdiClient_, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(e.child), 0);
}

HWND MainFrame::createChild(const std::string& title, DocumentRef doc) {
  std::wstring t = wide(title);
  MDICREATESTRUCTW mcs = {};
  mcs.szClass = DocumentWindow::className();
  mcs.szTitle = t.c_str();
  mcs.hOwner = appInstance();
  mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
  // The window owns its DocumentWindow from its first message on and deletes it when it goes.
  mcs.lParam = reinterpret_cast<LPARAM>(new DocumentWindow(doc));
  docs_.push_back({doc, nullptr});
  HWND child = reinterpret_cast<HWND>(SendMessageW(mdiClient_, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  if (!child) {
    docs_.pop_back();
    return nullptr;
  }
  docs_.back().child = child;
  activeChild_ = child;
  return child;
}

void MainFrame::destroyEntry(HWND child) {
  for (size_t i = 0; i < docs_.size(); ++i) {
    if (docs_[i].child != child) continue;
    DocumentRef keep = docs_[i].doc;  // the child's pointer stays valid until the child is gone
    if (Transport* t = transport()) t->ForgetDocument(keep.get());
    docs_.erase(docs_.begin() + static_cast<std::ptrdiff_t>(i));
    SendMessageW(mdiClient_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
    break;
  }
  if (activeChild_ == child) activeChild_ = nullptr;
}

void MainFrame::OpenDocument(const std::string& path, bool activate) {
  if (!hwnd) return;
  if (busy()) {
    defer([this, path, activate] { OpenDocument(path, activate); });
    return;
  }
  for (auto& e : docs_) {
    if (samePath(e.doc->name, path)) {
      activateEntry(e);
      return;
    }
  }
  BOOL maximised = FALSE;
  SendMessageW(mdiClient_, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
  DocumentRef doc;
  std::string error;
  const int r = RunTask(fileNameOf(path), [&](IProgress& progress) {
    int result = 2;
    doc = loadDocumentFile(path, progress, &result, &error);
    return result;
  });
  if (r != 0 || !doc) {
    if (r == 2 && hwnd) MessageBoxUtf8(error.empty() ? "Impossible de lire le fichier \"" + path + "\"." : error, "Erreur Fichier", MB_OK | MB_ICONWARNING);
    return;
  }
  if (!hwnd) return;
  HWND child = createChild(displayName(*doc), doc);
  if (!child) return;
  if (docs_.size() == 1 && maximised) SendMessageW(mdiClient_, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
  AddRecentFileFor(*doc, hwnd);
  UpdateUserInterface(true);
  // The load wrote the whole file into the working folder: warn while there is room left to act.
  edits().checkWorkingSpace(lowSpaceMessage(*doc));
  // "PlayWhenOpen": Play once the new child is the active one.
  if (ReadUserBool(kSettingsSection, kPlayWhenOpen.key, kPlayWhenOpen.fallback))
    PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(IDM_PLAY, 0), 0);
  if (ReadUserBool(kSettingsSection, kAutoArrangeWindows.key, kAutoArrangeWindows.fallback)) {
    layout();
    SendMessageW(mdiClient_, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  }
}

// New, Open, Close, Save, Save As, Close All, the recent files and the command bar's documents.
void MainFrame::registerDocumentCommands() {
  commands_.add(IDM_NEW, [this](int32_t) { NewDocument(); });
  commands_.add(IDM_OPEN, [this](int32_t) { showOpenDialog(); });
  commands_.add(IDM_CLOSE, [this](int32_t) { CloseActiveDocument(); });
  commands_.add(IDM_SAVE, [this](int32_t) {
    if (DocEntry* e = active()) SaveDocument(*e, false);
  });
  commands_.add(IDM_SAVE_AS, [this](int32_t) {
    if (DocEntry* e = active()) SaveDocument(*e, true);
  });
  commands_.add(IDM_CLOSE_ALL, [this](int32_t) {
    std::vector<HWND> children;
    for (auto& d : docs_) children.push_back(d.child);
    for (HWND c : children)
      if (!CloseDocument(c)) break;
  });
  commands_.addRange(IDM_RECENT_FIRST, IDM_RECENT_LAST, [this](int32_t id) {
    const int slot = recentSlotAt(GetSubMenu(GetMenu(hwnd), 0), id);
    if (slot > 0) {
      std::string path = settingsStore().readUserPath("Recent", recentFileKey(slot));
      if (!path.empty()) OpenDocument(path, true);
    }
    UpdateUserInterface(true);
  });
  commands_.addRange(IDC_DOC_ENTRY_FIRST, IDC_DOC_ENTRY_LAST, [this](int32_t id) {
    const size_t index = static_cast<size_t>(id - IDC_DOC_ENTRY_FIRST);
    if (index < docs_.size()) activateEntry(docs_[index]);
  });
}

void MainFrame::NewDocument() {
  if (busy()) return;
  std::vector<std::string> names;
  for (auto& e : docs_) names.push_back(displayName(*e.doc));
  DocumentRef doc = createUntitledDocument(settingsStore(), names, [this](NewFileDialogModel& model) {
    BusyScope loop(*this);
    return runNewFileDialog(hwnd, model);
  });
  if (!doc || !hwnd) return;
  createChild(doc->name, doc);
  UpdateUserInterface(true);
  if (ReadUserBool(kSettingsSection, kAutoArrangeWindows.key, kAutoArrangeWindows.fallback)) {
    layout();
    SendMessageW(mdiClient_, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  }
}

bool MainFrame::AskSaveDocument(DocEntry& entry) {
  if (!needsSavePrompt(*entry.doc)) return true;
  DocumentRef keep = entry.doc;
  HWND child = entry.child;
  const int answer = MessageBoxUtf8(savePromptText(*keep), "Trelvox", MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return false;
  if (answer == IDNO) return true;
  DocEntry* still = findByChild(child);
  return still && SaveDocument(*still, false);  // agreed only when the save succeeded
}

bool MainFrame::CloseActiveDocument() {
  DocEntry* e = active();
  return e ? CloseDocument(e->child) : false;
}

bool MainFrame::CloseDocument(HWND child) {
  if (busy()) return false;
  DocEntry* e = findByChild(child);
  if (!e) return false;
  if (!AskSaveDocument(*e)) return false;
  e = findByChild(child);
  if (!e) return false;
  AddRecentFileFor(*e->doc, hwnd);
  destroyEntry(child);
  UpdateUserInterface(true);
  if (!docs_.empty() && ReadUserBool(kSettingsSection, kAutoArrangeWindows.key, kAutoArrangeWindows.fallback)) {
    layout();
    SendMessageW(mdiClient_, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  }
  return true;
}

bool MainFrame::QueryCloseAll() {
  std::vector<HWND> children;
  for (auto& e : docs_) children.push_back(e.child);
  for (HWND c : children) {
    DocEntry* e = findByChild(c);
    if (!e) continue;
    if (!AskSaveDocument(*e)) return false;
    if ((e = findByChild(c))) AddRecentFileFor(*e->doc, hwnd);
  }
  // Projects come with their own module; with none open there is nothing more to ask.
  return true;
}

bool MainFrame::OnCancel() { return QueryCloseAll(); }

bool MainFrame::SaveDocument(DocEntry& entry, bool forceAsk) {
  std::string path = entry.doc->name;
  if (forceAsk || !hasFileName(*entry.doc)) {
    wchar_t file[MAX_PATH] = {};
    // A piece of an automatic split is named like a file but has no folder: offered as it is.
    const std::string& name = entry.doc->name;
    std::wstring initial = wide(hasFileName(*entry.doc) ? fileNameOf(name)
                                : extensionOf(name).empty() ? name + ".wav" : fileNameOf(name));
    wcsncpy(file, initial.c_str(), MAX_PATH - 1);
    std::wstring dir = wide(ReadUserString(kSettingsSection, "SaveAsDir", ""));
    const std::wstring filter = wide(fileDialogFilter(saveFileTypes()));
    OPENFILENAMEW ofn = {sizeof(ofn)};
    ofn.hwndOwner = hwnd;
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = static_cast<DWORD>(saveFileTypeIndex(extensionOf(narrow(initial))));
    ofn.lpstrFile = file;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrInitialDir = dir.empty() ? nullptr : dir.c_str();
    ofn.lpstrDefExt = L"wav";
    ofn.lpstrTitle = L"Enregistrer le Fichier Sous";
    ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    HWND child = entry.child;
    BOOL ok;
    {
      BusyScope loop(*this);
      ok = GetSaveFileNameW(&ofn);
    }
    if (!ok) return false;
    path = narrow(file, wcslen(file));
    WriteUserString(kSettingsSection, "SaveAsDir", path.substr(0, path.size() - fileNameOf(path).size()));
    DocEntry* still = findByChild(child);
    if (!still) return false;
    return writeDocument(*still, path, true);
  }
  return writeDocument(entry, path);
}

bool MainFrame::writeDocument(DocEntry& entry, const std::string& path, bool showOptions) {
  const std::string ext = asciiLower(extensionOf(path));
  if (ext == ".ra" || ext == ".ram" || ext == ".rm") {
    if (MessageBoxUtf8("Trelvox ne peut pas enregistrer dans ce format.\n\nVoulez-vous choisir un autre nom ou format ?",
                       "Trelvox", MB_YESNO | MB_ICONQUESTION) == IDYES)
      return SaveDocument(entry, true);
    return false;
  }
  DocumentRef doc = entry.doc;
  HWND child = entry.child;
  // The encoder must be there (the user may be asked to locate it) before its options are asked.
  std::string why;
  bool declined = false;
  if (!CanSaveFormat(ext, &why, &declined)) {
    if (!declined && hwnd)
      MessageBoxUtf8(cannotCreateMessage(path) + (why.empty() ? "" : "\n\n" + why), "Erreur", MB_OK | MB_ICONWARNING);
    return false;
  }
  if (showOptions) {
    BusyScope loop(*this);
    if (!ShowSaveOptions(ext, doc->sound.sampleRate, doc->sound.channels, hwnd)) return false;
  }
  // The save goes to a temporary file beside the target, which replaces the target only once
  // complete: a failure or a Cancel leaves it as it was.
  bool lostAudio = false;
  std::string error;
  const int r = RunTask("Enregistrement en cours...", [&](IProgress& progress) {
    SaveRequest request;
    request.source = openBlockReader(doc->sound);
    request.target = path;
    const int result = SaveAudioFile(request, progress, &error);
    lostAudio = request.source->readStatus() != kSourceReady;
    return result;
  });
  if (r != 0) {
    if (r != 1 && hwnd) {
      // Say why: audio of the document that could not be read, or a target that could not be written.
      const std::string message =
          lostAudio ? "Une partie de l'audio du document ne peut plus être lue dans le dossier de travail \"" +
                          blockStore().folder() + "\". Le fichier \"" + path + "\" n'a pas été modifié."
          : !error.empty() ? error
                           : cannotCreateMessage(path);
      MessageBoxUtf8(message, "Erreur", MB_OK | MB_ICONWARNING);
    }
    return false;
  }
  doc->name = path;
  markDocumentSaved(*doc);
  if (findByChild(child)) SetWindowTextW(child, wide(displayName(*doc)).c_str());
  AddRecentFileFor(*doc, hwnd);
  UpdateUserInterface(true);
  return true;
}

void MainFrame::saveActive() {
  if (DocEntry* e = active()) SaveDocument(*e, false);
}

void MainFrame::saveActiveAs(const std::string& path) {
  if (DocEntry* e = active()) writeDocument(*e, path);
}

void MainFrame::quit() {
  if (!hwnd) return;
  if (QueryCloseAll()) End(2);
}

void MainFrame::queueOpen(const std::string& path) {
  openQueue_.push_back(path);
  if (hwnd) PostMessageW(hwnd, kMsgOpenQueued, 0, 0);
}

// The hand-off of a second start. The sender waits inside SendMessage until this returns, so the
// record is only copied here and applied once the message has been answered (a save question left
// open must not keep the other start waiting).
void MainFrame::onCopyData(const COPYDATASTRUCT* cds) {
  result = FALSE;
  if (!cds || cds->dwData != 0) return;
  std::vector<std::string> raw;
  if (!decodeHandoff(cds->lpData, cds->cbData, raw)) return;
  std::vector<std::string> args;
  for (const std::string& a : raw) args.push_back(fromAnsi(a));
  handoffQueue_.push_back(std::move(args));
  if (hwnd) PostMessageW(hwnd, kMsgApplyHandoffs, 0, 0);
  result = TRUE;
}

void MainFrame::applyHandoffs() {
  while (!handoffQueue_.empty() && hwnd) {
    std::vector<std::string> args = std::move(handoffQueue_.front());
    handoffQueue_.pop_front();
    ApplyCommandLine(args);  // waits itself while a task or dialog runs
  }
}

void MainFrame::onDropFiles(HDROP drop) {
  std::vector<std::string> paths, overlong;
  const UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < n; ++i) {
    const UINT len = DragQueryFileW(drop, i, nullptr, 0);
    if (len == 0) continue;
    std::wstring p(len + 1, L'\0');
    DragQueryFileW(drop, i, p.data(), len + 1);
    // A path beyond the limit is refused with a message, never cut into another file's name.
    (len > 259 ? overlong : paths).push_back(narrow(p.c_str(), len));
  }
  DragFinish(drop);
  if (busy()) {
    defer([this, paths, overlong] {
      for (const auto& p : overlong) MessageBoxUtf8("Le chemin d'accès \"" + p + "\" est trop long.", "Erreur Fichier", MB_OK | MB_ICONWARNING);
      for (const auto& p : paths) OpenDocument(p, true);
    });
    return;
  }
  for (const auto& p : overlong)
    MessageBoxUtf8("Le chemin d'accès \"" + p + "\" est trop long.", "Erreur Fichier", MB_OK | MB_ICONWARNING);
  HCURSOR old = SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_WAIT)));
  for (const auto& p : paths) OpenDocument(p, true);
  SetCursor(old);
  UpdateUserInterface(true);
}

void MainFrame::ApplyCommandLine(wchar_t** argv, int argc) {
  std::vector<std::string> args;
  for (int i = 0; i < argc; ++i) args.push_back(narrow(argv[i], wcslen(argv[i])));
  ApplyCommandLine(args);
}

void MainFrame::ApplyCommandLine(const std::vector<std::string>& args) {
  if (!hwnd) return;
  if (busy()) {
    defer([this, args] { ApplyCommandLine(args); });
    return;
  }
  applyCommandLineArgs(args, *this);
}

void MainFrame::restoreAndForeground() {
  if (!hwnd) return;
  ShowWindow(hwnd, IsZoomed(hwnd) ? SW_SHOWMAXIMIZED : SW_RESTORE);
  SetForegroundWindow(hwnd);
}

void MainFrame::show(FrameShow how) {
  if (!hwnd) return;
  ShowWindow(hwnd, how == FrameShow::Minimized ? SW_MINIMIZE : how == FrameShow::Maximized ? SW_MAXIMIZE : SW_RESTORE);
}

void MainFrame::resizeClient(int32_t width, int32_t height) {
  if (!hwnd || width <= 0 || height <= 0) return;
  RECT r = {0, 0, width, height};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), TRUE,
                     static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
  SetWindowPos(hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER);
}

// The frame opens no projects: the command line's project is left alone.
void MainFrame::openProject(const std::string&) {}

void MainFrame::queueBatch(const std::string& script) {
  queuedBatch_ = script;
  if (hwnd) PostMessageW(hwnd, kMsgRunBatch, 0, 0);
}

// The frame has no batch wizard: the command line's request is left alone.
void MainFrame::openBatchWizard() {}

std::optional<std::string> MainFrame::readListFile(const std::string& path) {
  File f;
  if (!f.open(path, File::Mode::Read)) return std::nullopt;
  const int64_t size = f.size();
  if (size < 0 || size > (16 << 20)) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  bytes.resize(f.read(bytes.data(), bytes.size()));
  return fromAnsi(bytes);
}

// ---- the documents as the edit commands see them ----

void MainFrame::redrawDocument(const AudioDocument& doc) {
  for (auto& e : docs_)
    if (e.doc.get() == &doc) showChild(e.child, true);
  UpdateUserInterface(false);
}

std::vector<std::string> MainFrame::documentNames() {
  std::vector<std::string> names;
  for (auto& e : docs_) names.push_back(displayName(*e.doc));
  return names;
}

bool MainFrame::addDocumentWindow(const DocumentRef& doc) {
  if (!createChild(displayName(*doc), doc)) return false;
  UpdateUserInterface(true);
  return true;
}

bool MainFrame::saveOpenDocument(const AudioDocument& doc) {
  for (auto& e : docs_)
    if (e.doc.get() == &doc) return SaveDocument(e, false);
  return false;
}

}  // namespace tv
