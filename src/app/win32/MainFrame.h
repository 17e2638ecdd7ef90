// The single top-level window: an MDI frame with its toolbars, command bar, transport panel and
// status line; it owns the open documents, routes every command and key, and runs the closing
// sequence.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/KeyRouter.h"
#include "app/win32/WindowObject.h"
#include "core/Progress.h"
#include "document/AudioDocument.h"

namespace tv {

class ProgressTask;

// Frame messages besides commands.
enum : UINT {
  kMsgOpenQueued = WM_USER + 20,     // open the paths queued with queueOpen (wParam ignored)
  kMsgRunBatch = WM_USER + 21,
  kMsgViewReleased = WM_USER + 25,   // +26 main view
  kMsgViewDragging = WM_USER + 27,   // +28 main view
  kMsgViewContextMenu = WM_USER + 31,
  kMsgChildActivated = WM_USER + 33,
  kMsgChildClose = WM_USER + 34,     // wParam: the child window that asks
  kMsgScrollTarget = WM_USER + 35,
  kMsgCloseNow = WM_USER + 102,
  kMsgReplayDeferred = WM_APP + 1,   // run what arrived while a task or dialog was running
};

// Queries a test driver may send (the registered message "TrelvoxTestQuery"): wParam the query,
// lParam its argument. Menus of another process cannot be read under Wine, so the frame answers.
enum TestQuery : int {
  kQueryMenuState = 1,    // GetMenuState of command lParam after the interface refresh
  kQueryCommandCount = 2, // how often command lParam reached the command handler
  kQuerySelStart = 3, kQuerySelEnd = 4, kQueryCursor = 5,
  kQueryDocumentCount = 6, kQueryModified = 7,
  kQueryMarkModified = 8, // marks the active document modified (the edit commands are not here yet)
  kQueryLength = 9, kQueryBusy = 10, kQueryShortcutCount = 11,
  kQueryToolbarState = 12, // TB_GETSTATE of button lParam (low word) on toolbar 89 or 90 (high word)
  kQueryTransportEnabled = 13,
};

struct DocEntry {
  DocumentRef doc;
  HWND child = nullptr;
};

class MainFrame : public WindowObject, public CommandLineTarget {
 public:
  MainFrame();
  ~MainFrame() override;

  void OnCreate() override;
  void OnDestroy() override;
  bool OnCancel() override;  // QueryCloseAll
  void OnHelp() override;
  void AfterCommand() override;
  void OnCommand(int id, int notifyCode) override;
  void End(INT_PTR result) override;
  bool HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual bool OnKeyDown(uint32_t keyCode);
  virtual bool OnKeyRepeat(uint32_t keyCode);
  virtual bool OnKeyUp(uint32_t virtualKey);
  virtual bool PreTranslate(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
  virtual void ApplyCommandLine(wchar_t** argv, int argc);
  void ApplyCommandLine(const std::vector<std::string>& args);

  // Registers "LMMWC" and creates the frame window; false when it cannot be created.
  bool CreateFrameWindow();
  HWND mdiClient() const { return mdiClient_; }

  void OpenDocument(const std::string& path, bool activate = true);
  void NewDocument();
  bool CloseActiveDocument();
  bool CloseDocument(HWND child);
  bool AskSaveDocument(DocEntry& entry);
  bool QueryCloseAll();
  void UpdateUserInterface(bool reloadInfo);
  void ShowStatusHelp(const std::string& text);
  void queueOpen(const std::string& path);
  void ShowSplash(bool aboutMode);

  // CommandLineTarget
  void restoreAndForeground() override;
  void show(FrameShow how) override;
  void resizeClient(int32_t width, int32_t height) override;
  void showSplash() override { ShowSplash(false); }
  void saveActive() override;
  void saveActiveAs(const std::string& path) override;
  void closeActive() override { CloseActiveDocument(); }
  void quit() override;
  void openDocument(const std::string& path) override { OpenDocument(path, true); }
  void openProject(const std::string& path) override;
  void queueBatch(const std::string& script) override;
  void openBatchWizard() override;
  std::optional<std::string> readListFile(const std::string& path) override;

  const std::string& defaultFolder() const { return defaultFolder_; }
  const std::string& workingFolder() const { return workingFolder_; }
  void LoadShortcuts();

  // Message boxes and modal dialogs of the frame count as busy: what arrives meanwhile waits.
  int MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type);
  class BusyScope {
   public:
    explicit BusyScope(MainFrame& f) : f_(f) { ++f_.busy_; }
    ~BusyScope() { f_.leaveBusy(); }
   private:
    MainFrame& f_;
  };
  // Runs `job` inside the progress dialog as the frame's current task.
  int RunTask(const std::string& title, const std::function<int(IProgress&)>& job);
  // An effect command of the menu (false when `id` is not one).
  bool RunEffectCommand(int id);

 private:
  friend class BusyScope;
  void leaveBusy();
  // The frame's own handling; what it leaves goes to DefFrameProc (so HandleMessage always handles).
  bool dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void showViewContextMenu(HWND child, LPARAM screenPoint);
  void defer(std::function<void()> action);
  void cancelRunningTask();
  void endNowOrAfterTask();
  void replayDeferred();

  void createFonts();
  void createControls();
  void createToolbars();
  void createTransport();
  void createCommandBar();
  void layout();
  void applyToolbarSettings();
  void refreshCommandBar();
  void setTransportBitmaps(bool enabled);

  DocEntry* active();
  DocEntry* findByChild(HWND child);
  void activateEntry(DocEntry& e);
  HWND createChild(const std::string& title, DocumentRef doc);
  void destroyEntry(HWND child);
  bool SaveDocument(DocEntry& entry, bool forceAsk);
  bool writeDocument(DocEntry& entry, const std::string& path);
  void moveTo(int32_t position);
  void runKeyActions(const std::vector<KeyAction>& actions);
  KeyContext keyContext();
  void onCopyData(const COPYDATASTRUCT* cds);
  void onDropFiles(HDROP drop);
  void onMenuSelect(WPARAM wParam, LPARAM lParam);
  LRESULT onTestQuery(WPARAM wParam, LPARAM lParam);
  void refreshTimes();
  void notYetAvailable(int id);
  void runOptions();
  void showOpenDialog();

  HWND mdiClient_ = nullptr;
  HWND status_ = nullptr;
  HWND mainToolbar_ = nullptr, effectsToolbar_ = nullptr;
  HWND transportPanel_ = nullptr;  // static 70
  HWND commandBar_ = nullptr;
  HWND splash_ = nullptr;
  HFONT font_ = nullptr, boldFont_ = nullptr;
  HBRUSH frameBrush_ = nullptr, panelBrush_ = nullptr, faceBrush_ = nullptr;
  HICON bigIcon_ = nullptr, smallIcon_ = nullptr;
  HIMAGELIST mainImages_ = nullptr, effectsImages_ = nullptr;
  HBITMAP transportBitmaps_[16] = {};

  std::vector<DocEntry> docs_;
  HWND activeChild_ = nullptr;
  KeyRouter keys_;
  int32_t pivot_ = 0;
  int32_t playSpeed_ = 1;
  std::string defaultFolder_, workingFolder_;
  std::string statusText_;
  DWORD statusHelpUntil_ = 0;
  std::map<int, int> commandCounts_;

  int busy_ = 0;
  ProgressTask* runningTask_ = nullptr;
  std::deque<std::function<void()>> deferred_;
  std::deque<std::string> openQueue_;
  std::string queuedBatch_;
  bool ending_ = false;
};

// The process-wide frame (null before it exists and after it is gone).
MainFrame* mainFrame();

}  // namespace tv
