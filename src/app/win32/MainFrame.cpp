// The frame's life: working folder, window, child controls, layout and the messages that are not
// commands or keys.
#include "app/win32/MainFrame.h"
#include "app/win32/FrameEdits.h"

#include <commctrl.h>
#include <shellapi.h>

#include "app/CommandTable.h"
#include "app/FrameModel.h"
#include "core/Path.h"
#include "document/SessionRecovery.h"
#include "app/win32/FrameControls.h"
#include "core/win32/Handles.h"
#include "core/win32/TaskProgress.h"
#include "core/win32/WideText.h"
#include "settings/Placement.h"
#include "settings/RecentFiles.h"
#include "settings/ShellSettings.h"
#include "settings/win32/PlacementWin32.h"
#include "settings/win32/RecentMenuWin32.h"
#include "store/BlockStore.h"
#include "ui/win32/WaveMessages.h"

namespace tv {

namespace {

MainFrame* g_frame = nullptr;
FrameMessageHook g_hook = nullptr;


std::string readRegistryText(HKEY root, const wchar_t* key, const wchar_t* value) {
  HKEY opened;
  if (RegOpenKeyExW(root, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::string();
  UniqueKey k(opened);
  wchar_t buf[1024] = {};
  DWORD size = sizeof(buf) - sizeof(wchar_t), type = 0;
  std::string out;
  if (RegQueryValueExW(k.get(), value, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ))
    out = narrow(buf, wcsnlen(buf, size / sizeof(wchar_t)));
  return out;
}

void createFolder(const std::string& path) { CreateDirectoryW(wide(path).c_str(), nullptr); }

}  // namespace

// The document window's views report with the frame's message numbers.
static_assert(kMsgViewReleased == kFrameOverviewReleased && kMsgViewReleased + 1 == kFrameMainReleased);
static_assert(kMsgViewDragging == kFrameOverviewDragging && kMsgViewDragging + 1 == kFrameMainDragging);
static_assert(kMsgViewContextMenu == kFrameViewContextMenu && kMsgScrollTarget == kFrameScrollTarget);

MainFrame* mainFrame() { return g_frame; }

void setFrameMessageHook(FrameMessageHook hook) { g_hook = hook; }

MainFrame::MainFrame() {
  g_frame = this;
  documents_.registerCommands(commands_);
  registerSelectionCommands();
  registerEditCommands();
  view_.registerCommands(commands_);
  effects_.registerCommands(commands_);
  marks_.registerCommands(commands_);
  registerAnalysisCommands();
  registerCdCommands();
  registerSpeechCommands();
  registerSendCommands();
  registerBatchCommands();
  const wchar_t* shellFolders = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
  std::string base = readRegistryText(HKEY_CURRENT_USER, shellFolders, L"AppData");
  if (base.empty()) base = readRegistryText(HKEY_LOCAL_MACHINE, shellFolders, L"Common AppData");
  if (base.empty()) base = "C:\\";
  defaultFolder_ = defaultWorkingFolder(base);
  if (auto holvane = joinPath(base, "Holvane")) createFolder(*holvane);
  createFolder(defaultFolder_);
  workingFolder_ = resolveWorkingFolder(settingsStore(), defaultFolder_);  // the store opens in OnCreate
  panelBrush_.reset(CreateSolidBrush(kPanelColour));
  faceBrush_.reset(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
  SetBusyEndedCallback([] {
    if (g_frame) g_frame->onBusyEnded();
  });
}

MainFrame::~MainFrame() {
  edits_.reset();  // hands the system clipboard its data while the blocks still exist
  if (hwnd) DestroyWindow(hwnd);  // the children first: they show the documents
  documents_.forgetAll();
  marks_.shutdown();
  transport_.destroyPlayer();
  if (mainImages_) ImageList_Destroy(mainImages_);
  if (effectsImages_) ImageList_Destroy(effectsImages_);
  journal_.remove();  // a clean exit leaves nothing to recover
  blockStore().purgeWorkingFolder();
  SetBusyEndedCallback(nullptr);
  g_frame = nullptr;
}

bool MainFrame::CreateFrameWindow() {
  WNDCLASSEXW wc = {sizeof(wc)};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &WindowObject::WindowProc;
  wc.cbWndExtra = 4;
  wc.hInstance = appInstance();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszMenuName = MAKEINTRESOURCEW(IDR_MAIN_MENU);
  wc.lpszClassName = L"LMMWC";
  RegisterClassExW(&wc);
  registerFrameControlClasses();
  HWND h = CreateObjectWindow(WS_EX_CONTEXTHELP, L"LMMWC", L"Trelvox", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr);
  return h != nullptr;
}

void MainFrame::OnCreate() {
  createFonts();
  createControls();
  bigIcon_.reset(static_cast<HICON>(LoadImageW(appInstance(), MAKEINTRESOURCEW(IDI_TRELVOX), IMAGE_ICON, 32, 32, 0)));
  smallIcon_.reset(static_cast<HICON>(LoadImageW(appInstance(), MAKEINTRESOURCEW(IDI_TRELVOX), IMAGE_ICON, 16, 16, 0)));
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
  createToolbars();
  CLIENTCREATESTRUCT ccs = {};
  ccs.hWindowMenu = GetSubMenu(GetMenu(hwnd), 7);  // "Fenêtre"
  ccs.idFirstChild = 11000;
  mdiClient_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr,
                               WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL, 0, 0, 100, 100,
                               hwnd, nullptr, appInstance(), &ccs);
  subclassMdiClient(mdiClient_);
  transport_.createPanel(font_.get(), boldFont_.get());
  transport_.createPlayer();
  createCommandBar();
  SetTimer(hwnd, IDT_STATUS, 500, nullptr);
  SetWindowTextW(hwnd, wide(marks_.title()).c_str());
  RestoreMainWindowPlacement(hwnd, settingsStore());
  applyToolbarSettings();
  UpdateUserInterface(true);
  RebuildRecentMenu(GetSubMenu(GetMenu(hwnd), 0), settingsStore());
  LoadShortcuts();
  DragAcceptFiles(hwnd, TRUE);
  layout();
  openStore();
}

// The block store opens once the frame can own the message that tells why it could not; the user
// then fixes the folder in Options, where a closed store is opened again.
void MainFrame::openStore() {
  MessageBoxPrompts boxes = prompts();
  const std::string opened = openWorkingStore(blockStore(), settingsStore(), defaultFolder_, boxes);
  if (!opened.empty()) {
    workingFolder_ = opened;
    startJournal();
  }
}

void MainFrame::startJournal() {
  journal_.setPath(joinPath(blockStore().folder(), kRecoveryJournalName).value_or(""));
  Workspace recovered;
  MessageBoxPrompts boxes = prompts();
  if (offerRecovery(blockStore(), boxes, recovered) == RecoveryOutcome::Recovered) {
    for (const DocumentRef& d : recovered.documents) documents_.addWindow(d);
    marks_.adoptRecovered(std::move(recovered));
  }
  updateJournal();
}

void MainFrame::updateJournal() {
  if (!blockStore().isOpen()) return;
  std::vector<DocumentRef> docs;
  for (const DocEntry& e : documents_.entries()) docs.push_back(e.doc);
  journal_.post(JournalContent{marks_.workspace().projectPath, docs, marks_.workspace().regions});  // written on its thread
}

MessageBoxPrompts MainFrame::prompts() {
  return MessageBoxPrompts([this](const std::string& text, const std::string& caption, UINT style) {
    return MessageBoxUtf8(text, caption, style);
  });
}

void MainFrame::OnDestroy() {
  transport_.destroyPlayer();  // stops playback
  saveCommandBarTopics(commandBar_);
  KillTimer(hwnd, IDT_STATUS);
  SaveMainWindowPlacement(hwnd, settingsStore());
  DragAcceptFiles(hwnd, FALSE);
  font_.reset();
  boldFont_.reset();
}

void MainFrame::createFonts() {
  const int height = -MulDiv(9, GetDeviceCaps(WindowDc().get(), LOGPIXELSY), 72);
  font_.reset(CreateFontW(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg"));
  boldFont_.reset(CreateFontW(height, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"MS Shell Dlg"));
}

void MainFrame::createControls() {
  status_ = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0, hwnd,
                            reinterpret_cast<HMENU>(IDC_STATUS_BAR), appInstance(), nullptr);
  int parts[2] = {420, -1};
  SendMessageW(status_, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  SendMessageW(status_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
}

void MainFrame::createToolbars() {
  mainToolbar_ = createCommandToolbar(hwnd, IDC_MAIN_TOOLBAR, mainToolbarButtons(), mainImages_);
  effectsToolbar_ = createCommandToolbar(hwnd, IDC_EFFECTS_TOOLBAR, effectsToolbarButtons(), effectsImages_);
}

void MainFrame::createCommandBar() { commandBar_ = createCommandBarWindow(hwnd, font_.get(), boldFont_.get()); }

void MainFrame::applyToolbarSettings() {
  const bool main = ReadUserBool(kSettingsSection, kShowMainToolbar.key, true);
  const bool effects = ReadUserBool(kSettingsSection, kShowEffectsToolbar.key, true);
  const bool bar = ReadUserBool(kSettingsSection, kShowCommandBar.key, true);
  const bool left = ReadUserBool(kSettingsSection, kShowCommandBarLeft.key, true);
  ShowWindow(mainToolbar_, main ? SW_SHOW : SW_HIDE);
  ShowWindow(effectsToolbar_, effects ? SW_SHOW : SW_HIDE);
  ShowWindow(commandBar_, bar ? SW_SHOW : SW_HIDE);
  HMENU menu = GetMenu(hwnd);
  CheckMenuItem(menu, IDM_MAIN_TOOLBAR, MF_BYCOMMAND | (main ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, IDM_EFFECTS_TOOLBAR, MF_BYCOMMAND | (effects ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(menu, IDM_COMMAND_BAR, MF_BYCOMMAND | (bar ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuRadioItem(menu, IDM_BAR_LEFT, IDM_BAR_RIGHT, left ? IDM_BAR_LEFT : IDM_BAR_RIGHT, MF_BYCOMMAND);
  layout();
}

void MainFrame::layout() {
  if (!hwnd || !status_) return;
  RECT rc;
  GetClientRect(hwnd, &rc);
  SendMessageW(status_, WM_SIZE, 0, 0);
  RECT sr;
  GetWindowRect(status_, &sr);
  const int statusH = sr.bottom - sr.top;
  int top = 0;
  const int w = rc.right;
  for (HWND tb : {mainToolbar_, effectsToolbar_}) {
    if (!tb || !IsWindowVisible(tb)) continue;
    const DWORD size = static_cast<DWORD>(SendMessageW(tb, TB_GETBUTTONSIZE, 0, 0));
    const int h = HIWORD(size) + 6;
    MoveWindow(tb, 0, top, w, h, TRUE);
    top += h;
  }
  const int bottom = rc.bottom - statusH;
  const int transportTop = bottom - kTransportHeight;
  layoutTransport(hwnd, 0, transportTop, w);
  int left = 0, right = w;
  if (commandBar_ && IsWindowVisible(commandBar_)) {
    const bool barLeft = ReadUserBool(kSettingsSection, kShowCommandBarLeft.key, true);
    if (barLeft) {
      MoveWindow(commandBar_, 0, top, kCommandBarWidth, transportTop - top, TRUE);
      left = kCommandBarWidth;
    } else {
      MoveWindow(commandBar_, w - kCommandBarWidth, top, kCommandBarWidth, transportTop - top, TRUE);
      right = w - kCommandBarWidth;
    }
  }
  if (mdiClient_) MoveWindow(mdiClient_, left, top, right - left > 0 ? right - left : 0, transportTop - top > 0 ? transportTop - top : 0, TRUE);
}

bool MainFrame::OnCancel() { return QueryCloseAll(); }

bool MainFrame::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (dispatch(message, wParam, lParam)) return true;
  result = hwnd ? DefFrameProcW(hwnd, mdiClient_, message, wParam, lParam) : 0;
  return true;
}

bool MainFrame::dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_hook && g_hook(*this, message, wParam, lParam, result)) return true;
  switch (message) {
    case WM_DESTROY:
      trackModalLoop(inMenuLoop_, false);
      trackModalLoop(inSizeMove_, false);
      OnDestroy();
      PostQuitMessage(0);
      return false;
    case WM_COMMAND:
      // Enter and Esc reach the frame through the dialog navigation of the message loop as IDOK and
      // IDCANCEL. They never end the frame: closing goes through WM_CLOSE and its save questions.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) return true;
      if (busy()) {
        // A command under a running task, dialog or menu would run inside its loop (a second save
        // beside the first): it runs once that loop is over.
        defer([this, wParam, lParam] {
          if (hwnd) SendMessageW(hwnd, WM_COMMAND, wParam, lParam);
        });
        return true;
      }
      if (LOWORD(wParam) >= 11000 && lParam == 0) return false;  // the window list: DefFrameProc activates
      return WindowObject::HandleMessage(message, wParam, lParam);
    case WM_ENTERMENULOOP:
      trackModalLoop(inMenuLoop_, true);
      return false;
    case WM_EXITMENULOOP:
      trackModalLoop(inMenuLoop_, false);
      return false;
    case WM_ENTERSIZEMOVE:
      trackModalLoop(inSizeMove_, true);
      return false;
    case WM_EXITSIZEMOVE:
      trackModalLoop(inSizeMove_, false);
      return false;
    case WM_SIZE:
      layout();
      if (mainToolbar_) InvalidateRect(mainToolbar_, nullptr, TRUE);
      if (effectsToolbar_) InvalidateRect(effectsToolbar_, nullptr, TRUE);
      InvalidateRect(hwnd, nullptr, TRUE);
      return true;
    case WM_GETMINMAXINFO: {
      auto* mm = reinterpret_cast<MINMAXINFO*>(lParam);
      RECT r = {0, 0, 0, 0};
      int32_t cw = 0, ch = 0;
      applyMinimumClient(cw, ch);
      r.right = cw;
      r.bottom = ch;
      AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)), TRUE,
                         static_cast<DWORD>(GetWindowLongW(hwnd, GWL_EXSTYLE)));
      mm->ptMinTrackSize.x = r.right - r.left;
      mm->ptMinTrackSize.y = r.bottom - r.top;
      return true;
    }
    case WM_ERASEBKGND: {
      RECT rc;
      GetClientRect(hwnd, &rc);
      FillRect(reinterpret_cast<HDC>(wParam), &rc, frameColourBrush());
      result = 1;
      return true;
    }
    case WM_SYSCOLORCHANGE:
      faceBrush_.reset(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
      if (mainToolbar_) InvalidateRect(mainToolbar_, nullptr, TRUE);
      if (effectsToolbar_) InvalidateRect(effectsToolbar_, nullptr, TRUE);
      return false;
    case WM_CTLCOLORSTATIC: {
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      HDC dc = reinterpret_cast<HDC>(wParam);
      if (id == IDC_TRANSPORT_PANEL) {
        SetBkColor(dc, kPanelColour);
        result = reinterpret_cast<LRESULT>(panelBrush_.get());
        return true;
      }
      if ((id >= IDC_TIME_SEL_START && id <= IDC_TIME_CURSOR) || id == IDC_TIME_SOUND_LENGTH ||
          (id >= IDC_TIME_LABEL_FIRST && id <= IDC_TIME_LABEL_LAST)) {
        SetBkColor(dc, kFrameColour);
        result = reinterpret_cast<LRESULT>(frameColourBrush());
        return true;
      }
      return false;
    }
    case WM_NOTIFY:
      return handleToolbarNotify(reinterpret_cast<NMHDR*>(lParam), result);
    case WM_CONTEXTMENU:
      if (reinterpret_cast<HWND>(wParam) == status_ || reinterpret_cast<HWND>(wParam) == mainToolbar_ ||
          reinterpret_cast<HWND>(wParam) == effectsToolbar_) {
        int chosen;
        {
          BusyScope loop(*this);  // the popup menu runs a loop of its own
          chosen = showToolbarContextMenu(hwnd, GET_X_LPARAM_COMPAT(lParam), GET_Y_LPARAM_COMPAT(lParam));
        }
        if (chosen && hwnd) SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
        return true;
      }
      return false;
    case WM_TIMER:
      if (wParam == IDT_STATUS) {
        if (statusHelpUntil_ && GetTickCount() - statusHelpUntil_ < 0x80000000u) statusHelpUntil_ = 0;
        if (!statusHelpUntil_) SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wide(statusText_).c_str()));
        if (!busy()) updateJournal();  // what changed outside commands: selections, recordings, loads
        return true;
      }
      if (wParam == IDT_DRAG) {
        KillTimer(hwnd, IDT_DRAG);
        refreshTimes();
        return true;
      }
      return false;
    case WM_INITMENUPOPUP:
      UpdateUserInterface(false);
      return false;
    case WM_MENUSELECT:
      onMenuSelect(wParam, lParam);
      return false;
    case WM_DROPFILES:
      onDropFiles(reinterpret_cast<HDROP>(wParam));
      return true;
    case WM_COPYDATA:
      onCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      return true;
    case WM_CLOSE:
      if (busy()) {
        cancelRunningTask();
        defer([this] { PostMessageW(hwnd, WM_CLOSE, 0, 0); });
        return true;
      }
      if (QueryCloseAll()) End(2);
      return true;
    case WM_ENDSESSION:
      if (wParam) endNowOrAfterTask();
      return true;
    case kMsgCloseNow:
      endNowOrAfterTask();
      return true;
    case kMsgApplyHandoffs:
      applyHandoffs();
      return true;
    case kMsgOpenQueued:
      if (busy()) {
        defer([this] { PostMessageW(hwnd, kMsgOpenQueued, 0, 0); });
        return true;
      }
      while (!openQueue_.empty()) {
        std::string path = openQueue_.front();
        openQueue_.pop_front();
        OpenDocument(path, true);
      }
      return true;
    case kMsgRunBatch:
      if (busy()) {  // a dialog or a task runs: the wizard waits for it
        defer([this] { PostMessageW(hwnd, kMsgRunBatch, 0, 0); });
        return true;
      }
      runQueuedBatch();
      return true;
    case kMsgViewReleased:
    case kMsgViewReleased + 1:
      view_.released(reinterpret_cast<HWND>(wParam), message == kMsgViewReleased + 1);
      return true;
    case WM_HSCROLL:
      if (reinterpret_cast<HWND>(lParam) == GetDlgItem(hwnd, IDC_VOLUME))
        transport_.volumeChanged(static_cast<int32_t>(SendMessageW(reinterpret_cast<HWND>(lParam), TBM_GETPOS, 0, 0)));
      return true;
    case kMsgViewDragging:
    case kMsgViewDragging + 1:
      view_.dragging(reinterpret_cast<HWND>(wParam), message == kMsgViewDragging + 1);
      return true;
    case kMsgViewContextMenu:
      showViewContextMenu(reinterpret_cast<HWND>(wParam), lParam);
      return true;
    case kMsgScrollTarget:
      view_.scrollTarget(reinterpret_cast<HWND>(wParam), static_cast<int32_t>(lParam));
      return true;
    case kMsgChildActivated: {
      documents_.childActivated();
      UpdateUserInterface(true);
      return true;
    }
    case kFrameSpectrogramClosed:
    case kFrameSpectrumClosed:
      UpdateUserInterface(false);
      return true;
    case kMsgChildClose: {
      HWND child = reinterpret_cast<HWND>(wParam);
      if (busy()) {
        defer([this, child] { PostMessageW(hwnd, kMsgChildClose, reinterpret_cast<WPARAM>(child), 0); });
        return true;
      }
      CloseDocument(child ? child : documents_.activeChild());
      return true;
    }
    case kMsgReplayDeferred:
      replayDeferred();
      return true;
    default:
      return WindowObject::HandleMessage(message, wParam, lParam);
  }
}

void MainFrame::End(INT_PTR) {
  if (!hwnd || ending_) return;
  ending_ = true;
  for (const DocEntry& e : documents_.entries()) AddRecentFileFor(*e.doc, hwnd);
  DestroyWindow(hwnd);
}

void MainFrame::ShowStatusHelp(const std::string& text) {
  SendMessageW(status_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(wide(text).c_str()));
  statusHelpUntil_ = GetTickCount() + 12000;
  if (!statusHelpUntil_) statusHelpUntil_ = 1;
}

void MainFrame::onMenuSelect(WPARAM wParam, LPARAM lParam) {
  const UINT flags = HIWORD(wParam);
  if (flags == 0xFFFF && lParam == 0) return;  // the menu closed
  if (flags & MF_POPUP) return;
  if (const char* help = commandHelpText(LOWORD(wParam))) ShowStatusHelp(help);
}

// While a task or a modal dialog runs, what would open, close or replace documents waits.
void MainFrame::defer(std::function<void()> action) { deferred_.push_back(std::move(action)); }

void MainFrame::onBusyEnded() {
  if (!deferred_.empty() && hwnd) PostMessageW(hwnd, kMsgReplayDeferred, 0, 0);
}

// The menu loop and the move/size loop each count once, however their enter and exit messages pair.
void MainFrame::trackModalLoop(bool& flag, bool entering) {
  if (flag == entering) return;
  flag = entering;
  if (entering) EnterBusy();
  else LeaveBusy();
}

void MainFrame::replayDeferred() {
  while (!busy() && !deferred_.empty() && hwnd) {
    std::function<void()> action = std::move(deferred_.front());
    deferred_.pop_front();
    action();
  }
}

// Every running task, whether the frame or another module started it.
void MainFrame::cancelRunningTask() { CancelAllProgressTasks(); }

// Ends the program without asking; under a running task, cancels it first and ends once it is gone.
void MainFrame::endNowOrAfterTask() {
  if (!busy()) {
    End(2);
    return;
  }
  cancelRunningTask();
  defer([this] { End(2); });
}

int MainFrame::MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type) {
  BusyScope loop(*this);
  return MessageBoxW(hwnd, wide(text).c_str(), wide(caption).c_str(), type);
}

TaskResult MainFrame::RunTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) {
  return RunProgressJob(title, hwnd, job);  // RunWithProgress counts it as busy
}

}  // namespace tv
