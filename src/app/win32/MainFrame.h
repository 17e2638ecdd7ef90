// The single top-level window: an MDI frame with its toolbars, command bar, transport panel and
// status line; it owns the open documents, routes every command and key, and runs the closing
// sequence.
#pragma once
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/win32/AnalysisWindows.h"
#include "app/CommandDispatch.h"
#include "app/CommandLine.h"
#include "app/KeyRouter.h"
#include "app/win32/FrameDocuments.h"
#include "app/win32/FrameEditsHost.h"
#include "app/win32/FrameEffects.h"
#include "app/win32/FrameMarks.h"
#include "app/win32/FrameTransport.h"
#include "app/win32/FrameView.h"
#include "app/win32/WindowObject.h"
#include "core/CommandIds.h"
#include "core/Progress.h"
#include "core/Prompts.h"
#include "core/win32/MessageBoxPrompts.h"
#include "core/win32/Handles.h"
#include "core/win32/ProgressTask.h"
#include "document/AudioDocument.h"
#include "document/RecoveryJournal.h"

namespace tv {

class FrameEdits;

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
  kMsgApplyHandoffs = WM_APP + 2,    // apply the command lines taken from second starts
};


class MainFrame;
// A test build of the editor installs this to see every frame message before the frame does (the
// release program installs nothing). True when the hook answered the message with `result`.
using FrameMessageHook = bool (*)(MainFrame& frame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
void setFrameMessageHook(FrameMessageHook hook);

class MainFrame : public WindowObject, public CommandLineTarget, public FrameTransportHost, public FrameDocumentsHost,
                  public FrameViewHost, public FrameEffectsHost, public FrameEditsHost,
                  public FrameMarksHost {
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
  HWND mdiClient() const override { return mdiClient_; }

  // The documents (FrameDocuments), as the frame's other parts and the command line reach them.
  void OpenDocument(const std::string& path, bool activate = true) { documents_.open(path, activate); }
  void NewDocument() { documents_.create(); }
  bool CloseActiveDocument() { return documents_.closeActive(); }
  bool CloseDocument(HWND child) { return documents_.close(child); }
  // Every document, then the project and its regions.
  bool QueryCloseAll() { return documents_.queryCloseAll() && marks_.queryCloseProject(); }
  void UpdateUserInterface(bool reloadInfo) override;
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

  const std::string& defaultFolder() const override { return defaultFolder_; }
  const std::string& workingFolder() const { return workingFolder_; }
  void LoadShortcuts();

  // Message boxes and modal dialogs of the frame count as busy: what arrives meanwhile waits.
  int MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type) override;
  class BusyScope {
   public:
    explicit BusyScope(MainFrame&) { EnterBusy(); }
    ~BusyScope() { LeaveBusy(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
  };
  // Something runs a message loop of its own (a task, a dialog, a menu, a move or size).
  static bool busy() { return BusyDepth() > 0; }

  // What the frame shows, for its own views and a test build's queries.
  DocEntry* activeEntry() { return active(); }
  size_t documentCount() const { return documents_.entries().size(); }
  size_t shortcutCount() const { return keys_.shortcuts.size(); }
  HWND toolbar(int id) const { return id == IDC_EFFECTS_TOOLBAR ? effectsToolbar_ : mainToolbar_; }
  // Message boxes of the portable code, owned by the frame (busy while shown).
  MessageBoxPrompts prompts() override;
  // Opens the block store (at start, and again after Options while it is closed).
  void openStore();
  // The recovery journal: offered back at start when a crashed session left one, then kept up to
  // date after every command and on the status timer.
  void startJournal();
  void updateJournal();

  // Runs `job` inside the progress dialog as the frame's current task.
  TaskResult RunTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) override;
  // Runs `action` once the task, dialog or menu that runs now is over.
  void defer(std::function<void()> action) override;

  // The player and its commands (null before the frame window exists and after it is gone).
  Transport* transport() override { return transport_.transport(); }
  // The step every edit and effect ends with: the free-space check, the cursor, the redraw and the
  // automatic playback (the edit commands' finishEdit).
  void FinishEdit(AudioDocument& doc, int32_t position, int32_t preroll) override;
  // "Enregistrer" (IDM_RECORD, F5, button IDC_TRANSPORT_RECORD): the recording dialog into the active document; from F5
  // (`playAfter`) the take then plays.
  void RecordCommand(bool playAfter = false) override;
  bool IsDocumentOpen(const AudioDocument* doc) override { return documents_.isOpen(doc); }
  // A command changed `doc`: its window, the undo menu and the rest of the interface.
  void DocumentChanged(const DocumentRef& doc);

  // FrameEditsHost
  HWND frameWindow() const override { return hwnd; }
  void redrawDocument(const AudioDocument& doc) override { view_.redraw(doc); }
  std::vector<std::string> documentNames() override { return documents_.names(); }
  bool addDocumentWindow(const DocumentRef& doc) override { return documents_.addWindow(doc); }
  void tileWindowsHorizontally() override { view_.tileHorizontally(); }
  bool saveOpenDocument(const AudioDocument& doc) override { return documents_.saveOpen(doc); }

  // FrameDocumentsHost
  bool checkWorkingSpace(const std::string& message) override;
  void documentLoaded(AudioDocument& doc) override { marks_.documentLoaded(doc); }
  void documentSaved(const AudioDocument& doc) override { marks_.documentSaved(doc); }
  void documentsChanged() override { marks_.documentsChanged(); }

  // FrameMarksHost
  FrameDocuments& frameDocuments() override { return documents_; }
  // The bookmarks, regions and project, for a test build's queries.
  const FrameMarks& marks() const { return marks_; }

  // FrameTransportHost
  DocumentRef activeDocument() override { return documents_.activeDocument(); }
  void showPosition(const DocumentRef& doc, int32_t sample) override { view_.showPosition(doc, sample); }
  void moveTo(int32_t sample) override;
  std::optional<int32_t> selectionPivot() override {
    return keys_.extendedByKey ? std::optional<int32_t>(pivot_) : std::nullopt;
  }

 private:
  void onBusyEnded();
  void applyHandoffs();
  void trackModalLoop(bool& flag, bool entering);
  FrameEdits& edits();  // the edit commands and the clipboards, made on first use
  // The frame's own handling; what it leaves goes to DefFrameProc (so HandleMessage always handles).
  bool dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void showViewContextMenu(HWND child, LPARAM screenPoint);
  void cancelRunningTask();
  void endNowOrAfterTask();
  void replayDeferred();

  void createFonts();
  void createControls();
  void createToolbars();
  void createCommandBar();
  void layout() override;
  void applyToolbarSettings() override;
  void refreshCommandBar();

  DocEntry* active() { return documents_.active(); }
  DocEntry* findByChild(HWND child) { return documents_.findByChild(child); }
  void activateEntry(DocEntry& e) { documents_.activateEntry(e); }
  // The wave window's side (FrameView).
  void showChild(HWND child, bool contentChanged) { view_.showChild(child, contentChanged); }
  void runKeyActions(const std::vector<KeyAction>& actions);
  KeyContext keyContext();
  void onCopyData(const COPYDATASTRUCT* cds);
  void onDropFiles(HDROP drop);
  void onMenuSelect(WPARAM wParam, LPARAM lParam);
  void refreshTimes() override;
  // Each part of the frame registers the commands it carries out (OnCommand looks them up).
  void registerSelectionCommands();  // FrameCommands.cpp
  void registerEditCommands();       // FrameCommands.cpp
  void registerAnalysisCommands();   // FrameAnalysis.cpp
  void registerBatchCommands();      // FrameHandoff.cpp
  void runQueuedBatch();
  void registerCdCommands();         // FrameCd.cpp
  void registerSpeechCommands();     // FrameSpeech.cpp
  void registerSendCommands();       // FrameSend.cpp
  // The analysis windows (FrameAnalysis.cpp).
  AnalysisFrame analysisFrame();
  void ShowSpectrum(bool create);
  void showSpectrumOf(const AudioDocument& d, bool create);
  void ShowSpectrogram();
  void followPositionInAnalysis(const AudioDocument& d) override;
  void selectionChanged();
  void runOptions();

  HWND mdiClient_ = nullptr;
  HWND status_ = nullptr;
  HWND mainToolbar_ = nullptr, effectsToolbar_ = nullptr;
  HWND commandBar_ = nullptr;
  HWND splash_ = nullptr;
  UniqueFont font_, boldFont_;
  UniqueBrush panelBrush_, faceBrush_;
  UniqueIcon bigIcon_, smallIcon_;
  HIMAGELIST mainImages_ = nullptr, effectsImages_ = nullptr;
  FrameTransport transport_{*this};

  FrameDocuments documents_{*this};
  FrameView view_{*this, documents_};
  FrameEffects effects_{*this, documents_, view_};
  FrameMarks marks_{*this};
  RecoveryJournal journal_;
  KeyRouter keys_;
  int32_t pivot_ = 0;
  std::string defaultFolder_, workingFolder_;
  std::string statusText_;
  DWORD statusHelpUntil_ = 0;

  bool inMenuLoop_ = false, inSizeMove_ = false;  // each raises the busy count once
  std::deque<std::function<void()>> deferred_;
  std::deque<std::string> openQueue_;
  std::deque<std::vector<std::string>> handoffQueue_;
  std::string queuedBatch_;
  bool ending_ = false;
  std::unique_ptr<FrameEdits> edits_;
  CommandDispatch commands_;
};

// The process-wide frame (null before it exists and after it is gone).
MainFrame* mainFrame();

}  // namespace tv
