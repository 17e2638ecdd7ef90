// Command routing, the interface refresh after each command, and the keyboard filter.
#include "effects/EffectCatalog.h"
#include "effects/NoiseReduction.h"
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include <cwchar>

#include "app/FrameModel.h"
#include "app/win32/FrameControls.h"
#include "app/win32/FrameEdits.h"
#include "app/win32/MainFrame.h"
#include "app/win32/ManualWin32.h"
#include "app/win32/OptionsSheet.h"
#include "core/File.h"
#include "core/Path.h"
#include "core/win32/WideText.h"
#include "document/Selection.h"
#include "document/Time.h"
#include "document/Undo.h"
#include "document/win32/DocumentDialogs.h"
#include "formats/FormatTable.h"
#include "settings/RecentFiles.h"
#include "settings/ShellSettings.h"
#include "settings/win32/RecentMenuWin32.h"
#include "store/BlockStore.h"
#include "store/FreeSpace.h"
#include "ui/win32/DocumentWindow.h"

namespace tv {

// Help (its menu item, F1, the toolbar's button 9): the manual beside the program, in the browser.
void MainFrame::OnHelp() {
  if (hwnd) openManual(hwnd);
}

FrameEdits& MainFrame::edits() {
  if (!edits_) edits_ = std::make_unique<FrameEdits>(*this);
  return *edits_;
}

bool MainFrame::checkWorkingSpace(const std::string& message) { return edits().checkWorkingSpace(message); }

void MainFrame::FinishEdit(AudioDocument& doc, int32_t position, int32_t preroll) {
  edits().commands().finishEdit(doc, position, preroll);
}

void MainFrame::AfterCommand() {
  if (hwnd) UpdateUserInterface(false);
}

void MainFrame::moveTo(int32_t position) {
  DocEntry* e = active();
  if (!e) return;
  AudioDocument& d = *e->doc;
  const int32_t length = soundLength(d.sound);
  position = position < 0 ? 0 : position > length ? length : position;
  if (keys_.extendedByKey) {
    setSelection(d, pivot_ < position ? pivot_ : position, pivot_ < position ? position : pivot_, position);
  } else {
    setSelection(d, position, position, position);
  }
  showChild(e->child, false);
}

void MainFrame::OnCommand(int id, int code) {
  if (!hwnd) return;
  // Transport buttons and commands: rewind and forward act on press and release, the others on a click.
  if (transport_.command(id, code)) return;
  if (id == IDC_TIME_SEL_START || id == IDC_TIME_SEL_END) {
    if (code == STN_CLICKED) OnCommand(IDM_SELECT_TIME, 0);
    return;
  }
  // A command that needs a document does nothing without one (it is greyed then); one without a
  // handler tells the user that its feature is not available (registerSelectionCommands).
  if (commandNeedsDocument(id) && !active()) return;
  // The journal of the state before this command is on disk before it changes anything.
  journal_.flush();
  commands_.run(id);
  if (!busy()) updateJournal();  // the command is over: edits, effects, undo, closes, saves
}

// Undo, redo, the selection commands, Options, Quit, Help and About; and the notice of the
// commands whose feature this version does not carry.
void MainFrame::registerSelectionCommands() {
  commands_.setUnavailableNotice([this](int32_t, const std::string& message) {
    MessageBoxUtf8(message, "Trelvox", MB_OK | MB_ICONINFORMATION);
  });
  auto onActive = [this](void (*change)(AudioDocument&)) {
    return [this, change](int32_t) {
      change(*active()->doc);
      selectionChanged();
    };
  };
  // A state is restored with the player stopped: the sound it plays is about to change.
  commands_.add(IDM_UNDO, [this](int32_t) {
    DocEntry* e = active();
    if (Transport* t = transport()) t->Stop();
    if (undo(*e->doc)) showChild(e->child, true);
  });
  commands_.add(IDM_REDO, [this](int32_t) {
    DocEntry* e = active();
    if (Transport* t = transport()) t->Stop();
    if (redo(*e->doc)) showChild(e->child, true);
  });
  // Ctrl+A selects the whole sound and shows it whole in the main view.
  commands_.add(IDM_SELECT_ALL, [this](int32_t) {
    DocEntry* e = active();
    selectAll(*e->doc);
    if (DocumentWindow* w = DocumentWindow::from(e->child)) w->ZoomToAll();
    selectionChanged();
  });
  commands_.add(IDM_SELECT_FROM_START, onActive(selectFromStart));
  commands_.add(IDM_SELECT_TO_END, onActive(selectToEnd));
  // The marked selection is applied with the player stopped; playing, it plays on from the
  // selection's start.
  auto marked = [this](void (*change)(AudioDocument&)) {
    return [this, change](int32_t) {
      DocEntry* e = active();
      Transport* t = transport();
      const bool wasPlaying = t && t->player().IsActive() && t->playingDocument().get() == e->doc.get();
      if (t) t->Stop();
      change(*e->doc);
      selectionChanged();
      if (wasPlaying && active() == e) t->Play(PlayCause::Automatic);
    };
  };
  commands_.add(IDM_MARK_FIRST, marked(markFirstPosition));
  commands_.add(IDM_MARK_SECOND, marked(markSecondPosition));
  commands_.add(IDM_MARK_RECALL, marked(applyMarkedSelection));
  commands_.add(IDM_SELECT_TIME, [this](int32_t) {
    DocumentRef keep = active()->doc;
    HWND child = active()->child;
    {
      BusyScope loop(*this);
      runSpecifiedRangeDialog(hwnd, *keep, [this, child] {
        showChild(child, false);
        refreshTimes();
      });
    }
    selectionChanged();
  });
  commands_.add(IDM_OPTIONS, [this](int32_t) { runOptions(); });
  commands_.add(IDM_EXIT, [this](int32_t) { PostMessageW(hwnd, WM_CLOSE, 0, 0); });
  commands_.add(IDM_ABOUT, [this](int32_t) { ShowSplash(true); });
  commands_.add(IDM_HELP_CONTENTS, [this](int32_t) { OnHelp(); });
  // The command bar's tool entries stand for menu commands (which may need a document).
  commands_.addRange(IDC_BAR_TOOL_FIRST, IDC_BAR_TOOL_LAST, [this](int32_t id) { OnCommand(barToolCommand(id), 0); });
}

// Selection commands end here: show the new selection.
void MainFrame::selectionChanged() {
  if (DocEntry* a = active()) showChild(a->child, false);
  refreshTimes();
}

// The edit commands of the document library, on the active document.
void MainFrame::registerEditCommands() {
  auto run = [this](int32_t id) {
    if (DocEntry* e = active()) {
      DocumentRef keep = e->doc;  // held across the command's dialogs and tasks
      edits().commands().run(id, keep);
    }
  };
  for (const CommandEntry& c : commandTable())
    if (EditCommands::handles(c.id)) commands_.add(c.id, run);
}


void MainFrame::runOptions() {
  BusyScope loop(*this);
  if (!runOptionsSheet(hwnd, *this)) return;
  LoadShortcuts();
  if (!blockStore().isOpen()) openStore();  // a working folder chosen after a failed start
}

void MainFrame::refreshTimes() {
  DocEntry* e = active();
  auto set = [this](int id, int32_t frames, int32_t rate) {
    SetDlgItemTextW(hwnd, id, wide(formatTime(rate > 0 ? framesToMs(frames, rate) : 0)).c_str());
  };
  if (!e) {
    for (int id : {IDC_TIME_SEL_START, IDC_TIME_SEL_END, IDC_TIME_SEL_LENGTH, IDC_TIME_CURSOR, IDC_TIME_SOUND_LENGTH})
      set(id, 0, 0);
    return;
  }
  const AudioDocument& d = *e->doc;
  const int32_t rate = d.sound.sampleRate;
  set(IDC_TIME_SEL_START, d.selectionStart, rate);
  set(IDC_TIME_SEL_END, d.selectionEnd, rate);
  set(IDC_TIME_SEL_LENGTH, selectionLength(d), rate);
  set(IDC_TIME_CURSOR, d.cursor, rate);
  set(IDC_TIME_SOUND_LENGTH, soundLength(d.sound), rate);
}

void MainFrame::UpdateUserInterface(bool reloadInfo) {
  if (!hwnd) return;
  DocEntry* e = active();
  const bool haveDoc = e != nullptr;
  HMENU menu = GetMenu(hwnd);
  auto enable = [&](int id, bool on) { EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); };
  transport_.refresh(haveDoc);

  // The Undo and Redo items name the step they would take (Redo's text is empty when there is
  // nothing to redo, so no label of another state or document stays behind); renaming an item
  // enables it, so the greying below comes after.
  const UndoMenuState undoState = undoMenuState(e ? e->doc.get() : nullptr);
  ModifyMenuW(menu, IDM_UNDO, MF_BYCOMMAND | MF_STRING, IDM_UNDO, wide(undoState.undoText).c_str());
  ModifyMenuW(menu, IDM_REDO, MF_BYCOMMAND | MF_STRING, IDM_REDO, wide(undoState.redoText).c_str());

  // Each row's rule greys its menu item and toolbar buttons. Paste follows the application
  // clipboard, its system variants the system clipboard's wave data; the noise-sample command
  // its stored sample.
  CommandState state;
  state.hasDocument = haveDoc;
  state.canUndo = undoState.undoEnabled;
  state.canRedo = undoState.redoEnabled;
  state.canPaste = haveDoc && edits().commands().canPaste();
  state.canPasteSystem = haveDoc && edits().commands().canPasteSystem();
  state.hasNoiseSample = sharedNoiseProfile().valid();
  for (const CommandEntry& c : commandTable())
    if (c.enabledWhen != EnabledWhen::Always) enable(c.id, isEnabled(c.enabledWhen, state));
  for (const CommandRange& r : commandRanges())
    if (r.enabledWhen != EnabledWhen::Always)
      for (int id = r.first; id <= r.last; ++id)
        if (!findCommand(id)) enable(id, isEnabled(r.enabledWhen, state));
  for (int tb : {IDC_MAIN_TOOLBAR, IDC_EFFECTS_TOOLBAR}) {
    HWND bar = tb == IDC_MAIN_TOOLBAR ? mainToolbar_ : effectsToolbar_;
    for (const ToolButton& b : tb == IDC_MAIN_TOOLBAR ? mainToolbarButtons() : effectsToolbarButtons())
      if (b.command && b.enabledWhen != EnabledWhen::Always)
        SendMessageW(bar, TB_ENABLEBUTTON, static_cast<WPARAM>(b.command), MAKELPARAM(isEnabled(b.enabledWhen, state), 0));
  }

  if (haveDoc) {
    const AudioDocument& d = *e->doc;
    CheckMenuRadioItem(menu, IDM_MONO, IDM_STEREO, d.sound.channels == 2 ? IDM_STEREO : IDM_MONO, MF_BYCOMMAND);
    for (int id : {int{IDM_WAVE_PLUS_MINUS}, int{IDM_WAVE_LEFT_RIGHT}, int{IDM_WAVE_DUAL_LANES}}) {
      const bool on = id == (d.waveLayout == 2 ? IDM_WAVE_DUAL_LANES : d.waveLayout == 1 ? IDM_WAVE_LEFT_RIGHT : IDM_WAVE_PLUS_MINUS);
      if (on) CheckMenuRadioItem(menu, static_cast<UINT>(id), static_cast<UINT>(id), static_cast<UINT>(id), MF_BYCOMMAND);
      else CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | MF_UNCHECKED);
    }
    CheckMenuItem(menu, IDM_ZOOM_VERTICAL, MF_BYCOMMAND | (d.waveOption ? MF_CHECKED : MF_UNCHECKED));
    statusText_ = statusRateText(d.sound.sampleRate, d.sound.channels);
  } else {
    statusText_.clear();
  }
  if (!statusHelpUntil_) SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wide(statusText_).c_str()));

  if (reloadInfo) {
    const int64_t freeBytesSigned = systemFreeBytes(workingFolder_);
    const uint64_t freeBytes = freeBytesSigned > 0 ? static_cast<uint64_t>(freeBytesSigned) : 0;
    setCommandBarInfo(commandBar_, haveDoc ? displayName(*e->doc) : "",
                      haveDoc ? infoFormatText(e->doc->sound.sampleRate, e->doc->sound.channels) : "",
                      freeSpaceText(freeBytes));
    std::vector<std::string> names, tips;
    int activeIndex = -1;
    const std::vector<DocEntry>& docs = documents_.entries();
    for (size_t i = 0; i < docs.size(); ++i) {
      names.push_back(displayName(*docs[i].doc));
      tips.push_back(docs[i].doc->name);
      if (e && docs[i].child == e->child) activeIndex = static_cast<int>(i);
    }
    setCommandBarDocuments(commandBar_, names, tips, activeIndex);
  }
  refreshTimes();
  DrawMenuBar(hwnd);
}

// ---- keyboard ----

KeyContext MainFrame::keyContext() {
  KeyContext ctx;
  ctx.hasDocument = active() != nullptr;
  ctx.listWindowActive = marks_.listWindowActive();
  HWND focus = GetFocus();
  wchar_t cls[64] = {};
  if (focus) GetClassNameW(focus, cls, 63);
  ctx.focusIsTextInput = _wcsicmp(cls, L"Edit") == 0 || _wcsicmp(cls, L"RichEdit20W") == 0;
  return ctx;
}

void MainFrame::runKeyActions(const std::vector<KeyAction>& actions) {
  for (const KeyAction& a : actions) {
    if (!hwnd) return;
    switch (a.kind) {
      case KeyActionKind::Command:
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.value, 0), 0);
        break;
      case KeyActionKind::PressTransport:
      case KeyActionKind::ReleaseTransport: {
        HWND b = GetDlgItem(hwnd, a.value);
        const bool press = a.kind == KeyActionKind::PressTransport;
        SendMessageW(b, BM_SETSTATE, press, 0);
        SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(a.value, press ? 16 : 17), reinterpret_cast<LPARAM>(b));
        break;
      }
      case KeyActionKind::SetPivot:
        if (DocEntry* e = active()) pivot_ = e->doc->cursor;
        break;
      case KeyActionKind::Help:
        OnHelp();
        break;
      case KeyActionKind::Space:
        if (Transport* t = transport(); t && active()) t->Space();
        break;
      case KeyActionKind::Rename:
        marks_.renameSelected();
        break;
    }
  }
}

bool MainFrame::OnKeyDown(uint32_t keyCode) {
  std::vector<KeyAction> actions;
  const bool handled = keys_.onKeyDown(keyCode, keyContext(), actions);
  runKeyActions(actions);
  return handled;
}

bool MainFrame::OnKeyRepeat(uint32_t keyCode) {
  std::vector<KeyAction> actions;
  const bool handled = keys_.onKeyRepeat(keyCode, keyContext(), actions);
  runKeyActions(actions);
  return handled;
}

bool MainFrame::OnKeyUp(uint32_t virtualKey) {
  std::vector<KeyAction> actions;
  const bool handled = keys_.onKeyUp(virtualKey, keyContext(), actions);
  runKeyActions(actions);
  return handled;
}

bool MainFrame::PreTranslate(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return false;
  // Keys of the frame, its documents and the tool windows it owns (bookmark and region lists);
  // another program's windows keep theirs. Text fields keep theirs too (keyContext).
  if (!h || GetAncestor(h, GA_ROOTOWNER) != hwnd) return false;
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    const bool alt = GetKeyState(VK_MENU) < 0, ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    const uint32_t code = makeKeyCode(static_cast<uint32_t>(wParam), alt, ctrl, shift);
    return (lParam & (1 << 30)) ? OnKeyRepeat(code) : OnKeyDown(code);
  }
  if (message == WM_KEYUP || message == WM_SYSKEYUP) return OnKeyUp(static_cast<uint32_t>(wParam));
  return false;
}

void MainFrame::LoadShortcuts() {
  keys_.shortcuts.clear();
  auto path = joinPath(defaultFolder_, "keys.dat");
  if (!path) return;
  File f;
  if (!f.open(*path, File::Mode::Read)) return;  // no file: no user shortcuts
  const int64_t size = f.size();
  std::string bytes(static_cast<size_t>(size > 0 && size < (1 << 24) ? size : 0), '\0');
  bytes.resize(f.read(bytes.data(), bytes.size()));
  f.close();
  if (parseKeysDat(bytes, keys_.shortcuts) == KeysFileStatus::BadVersion)
    MessageBoxUtf8("Ce fichier ne peut être lu avec cette version de Trelvox ou est peut être endommagé.",
                   "Erreur Fichier", MB_OK | MB_ICONWARNING);
}

}  // namespace tv

namespace tv {

// WM_USER+31: a view asks for its context menu: activate its document, then the edit menu
// (menu resource IDR_EDIT_MENU) at the given screen point.
void MainFrame::showViewContextMenu(HWND child, LPARAM screenPoint) {
  if (DocEntry* e = findByChild(child)) activateEntry(*e);
  HMENU menu = LoadMenuW(appInstance(), MAKEINTRESOURCEW(IDR_EDIT_MENU));
  if (!menu) return;
  UpdateUserInterface(false);
  HMENU popup = GetSubMenu(menu, 0);
  HMENU frameMenu = GetMenu(hwnd);
  for (int i = 0; i < GetMenuItemCount(popup); ++i) {
    const UINT id = GetMenuItemID(popup, i);
    if (id != 0xFFFFFFFF && id != 0)
      EnableMenuItem(popup, id, MF_BYCOMMAND | (GetMenuState(frameMenu, id, MF_BYCOMMAND) & MF_GRAYED));
  }
  int chosen;
  {
    BusyScope loop(*this);  // the popup menu runs a loop of its own
    chosen = static_cast<int>(TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                                             static_cast<short>(LOWORD(screenPoint)),
                                             static_cast<short>(HIWORD(screenPoint)), 0, hwnd, nullptr));
  }
  DestroyMenu(menu);
  if (chosen && hwnd) SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

}  // namespace tv
