// The progress dialog under Wine + Xvfb: a long pump over a document's sound with a moving bar,
// cancelled by a real click on "Annuler"; re-entry refused; waits that pump.
//
// TV_PROGRESS_HOLD_MS=<ms> keeps the dialog on screen that long before the click (for a screenshot
// taken with `import -window root`).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "core/win32/TaskProgress.h"
#include "core/win32/WideText.h"
#include "document/AudioDocument.h"
#include "document/Selection.h"
#include "document/Undo.h"
#include "store/BlockStreams.h"
#include "pipeline/Pump.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

// The frame needs no behaviour of its own; every message goes to the default handler.
LRESULT CALLBACK frameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// The static flag registers the class once per process, so later fixtures reuse it; each call
// creates a new visible top-level window that stands in for the main frame as the dialog's parent.
HWND makeFrame() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = frameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    // Win32 rule: a system colour index used as a class brush is passed as the index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
    wc.lpszClassName = L"TvTestFrame";
    RegisterClassW(&wc);
    registered = true;
  }
  HWND frame = CreateWindowExW(0, L"TvTestFrame", L"Trelvox", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 700, 500,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  UpdateWindow(frame);
  return frame;
}

struct FindDialog {
  std::wstring title;
  HWND found = nullptr;
};

// EnumWindows callback; "#32770" is the standard dialog class, and returning FALSE stops the
// enumeration at the first match.
BOOL CALLBACK findDialogProc(HWND window, LPARAM param) {
  auto* f = reinterpret_cast<FindDialog*>(param);
  wchar_t cls[32] = {}, text[128] = {};
  GetClassNameW(window, cls, 32);
  GetWindowTextW(window, text, 128);
  // Only a visible dialog counts, so a hidden window with the same title is passed over.
  if (wcscmp(cls, L"#32770") == 0 && f->title == text && IsWindowVisible(window)) {
    f->found = window;
    return FALSE;
  }
  return TRUE;
}

HWND findDialog(const std::wstring& title) {
  FindDialog f{title};
  EnumWindows(findDialogProc, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

// Slows the pump a little so that the dialog is on screen for a few seconds.
class PacedProgress : public IProgress {
 public:
  // Forwards every call to the wrapped progress; only pump waits first, which stretches the job
  // without changing what it reports.
  PacedProgress(IProgress& inner, DWORD ms) : inner_(inner), ms_(ms) {}
  void setTitle(const std::string& t) override { inner_.setTitle(t); }
  void setText(int line, const std::string& t) override { inner_.setText(line, t); }
  void setProgress(double f) override { inner_.setProgress(f); }
  bool pump() override {
    Sleep(ms_);
    return inner_.pump();
  }

 private:
  IProgress& inner_;
  DWORD ms_;
};

// Clicks at a window's centre with the mouse, as a user would.
void clickOn(HWND control) {
  // Real input at screen coordinates, so the control has to be on screen and not covered for the
  // click to reach it.
  RECT r;
  GetWindowRect(control, &r);
  SetCursorPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  Sleep(100);  // let the move reach the window before the button goes down
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  SendInput(1, &in, sizeof(INPUT));
  // A short hold between button down and up, as a real press has.
  Sleep(50);
  in.mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(1, &in, sizeof(INPUT));
}

// Each test gets its own frame on top of the store fixture; TearDown destroys the frame before the
// store is torn down.
class ProgressDialogTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    frame = makeFrame();
  }
  void TearDown() override {
    DestroyWindow(frame);
    StoreTest::TearDown();
  }
  HWND frame = nullptr;
};

}  // namespace

TEST_F(ProgressDialogTest, AnnulerCancelsALongPumpAndLeavesTheDocumentUnchanged) {
  // Four minutes of mono audio at 22050 Hz: 5.3 million frames, 646 chunks of 8192.
  const int32_t frames = 22050 * 240;
  DocumentRef doc = DocumentRef::create();
  doc->sound = tvtest::soundFrom(22050, 1, tvtest::ramp(frames, 1, -262144, 1));
  doc->name = "C:\\Sons\\long.wav";
  // Recorded so the test can check afterwards that the document still points at the same block.
  const BlockId block = doc->sound.first->block;
  setSelection(*doc, 0, 0, 0);

  // Watches from another thread, as a user would: the dialog, its texts, the bar; then clicks.
  struct Seen {
    std::atomic<bool> dialogFound{false};
    std::string caption, line0, line1;
    std::vector<int> positions;
    std::atomic<bool> clicked{false};
    int positionAtClick = 0;
  } seen;
  const char* holdText = std::getenv("TV_PROGRESS_HOLD_MS");
  // An unset variable gives 0, so no pause and the faster pacing.
  const DWORD hold = holdText ? static_cast<DWORD>(std::atoi(holdText)) : 0;
  std::thread watcher([&] {
    HWND dialog = nullptr;
    // Polls up to 1000 times at 10 ms, about ten seconds, for the dialog to appear.
    for (int i = 0; i < 1000 && !dialog; ++i, Sleep(10)) dialog = findDialog(L"Amplifier");
    if (!dialog) return;
    seen.dialogFound = true;
    seen.caption = windowText(dialog);
    // As this test reads them, ids 100 and 101 are the dialog's two text lines and 102 is its bar.
    HWND bar = GetDlgItem(dialog, 102);
    // Records each new bar position over at most 200 polls (about two seconds) and stops once 20
    // is reached; the list is later required to be strictly rising, with at least three entries.
    for (int i = 0; i < 200; ++i, Sleep(10)) {
      const int pos = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
      if (seen.positions.empty() || seen.positions.back() != pos) seen.positions.push_back(pos);
      if (pos >= 20) break;
    }
    seen.line0 = windowText(GetDlgItem(dialog, 100));
    seen.line1 = windowText(GetDlgItem(dialog, 101));
    Sleep(hold);
    // Read just before the click; it must be below 100 so that the cancel lands in the middle of
    // the pump.
    seen.positionAtClick = static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0));
    clickOn(GetDlgItem(dialog, IDCANCEL));
    seen.clicked = true;
  });

  Sound result;
  HWND foregroundAtCancel = nullptr;
  SetForegroundWindow(frame);
  const TaskResult status = RunProgressJob("Amplifier", frame, [&](IProgress& progress) {
    // 4 ms per pump call across the 646 chunks keeps the dialog up for a few seconds; 20 ms when a
    // hold is asked for.
    PacedProgress paced(progress, hold ? 20 : 4);  // slower while someone looks at it
    Sound temporary;
    // The output goes into a temporary sound that is copied into result only on Done, so a cancel
    // leaves result empty.
    const TaskResult r = pumpIntoSound("Amplification", temporary, openBlockReader(doc->sound), paced);
    if (r == TaskResult::Done) assignSound(result, temporary);
    // Seen while the task still runs: the frame (disabled until it returns) has the activation.
    if (r == TaskResult::Cancelled) foregroundAtCancel = GetForegroundWindow();
    return r;
  });
  watcher.join();

  ASSERT_TRUE(seen.dialogFound);
  EXPECT_EQ(seen.caption, "Amplifier");
  EXPECT_EQ(seen.line0, "Amplification");
  EXPECT_EQ(seen.line1, "Veuillez patienter...");
  ASSERT_GE(seen.positions.size(), 3u) << "the bar did not move";
  for (size_t i = 1; i < seen.positions.size(); ++i) EXPECT_GT(seen.positions[i], seen.positions[i - 1]);
  EXPECT_LT(seen.positionAtClick, 100);
  EXPECT_TRUE(seen.clicked);
  EXPECT_EQ(status, TaskResult::Cancelled);  // not failed
  EXPECT_EQ(foregroundAtCancel, frame) << "the cancel gave the activation to another window";
  EXPECT_EQ(result.first, nullptr);
  EXPECT_EQ(soundLength(doc->sound), frames);
  EXPECT_EQ(segmentCount(doc->sound), 1);
  EXPECT_EQ(doc->sound.first->block, block);
  EXPECT_EQ(doc->modified, 0);
  EXPECT_FALSE(canUndo(*doc));
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_EQ(findDialog(L"Amplifier"), nullptr);
  EXPECT_EQ(blockFiles().size(), 2u);  // the cancelled output's block is gone again
}

namespace {

// Calls RunWithProgress on itself from inside Run; the test expects that inner call to give false
// and Run to count one run.
class ReentrantTask : public ProgressTask {
 public:
  explicit ReentrantTask(HWND parent) : parent_(parent) {}
  int runs = 0;
  bool secondResult = true;
  bool Run() override {
    ++runs;
    secondResult = RunWithProgress(*this, parent_);
    // Sets its own status, since the inner call did not run it.
    status = TaskResult::Done;
    return true;
  }

 private:
  HWND parent_;
};

// Records the frame's enabled state and the two counters before, during and after an inner job
// started with RunProgressJob.
class NestedTask : public ProgressTask {
 public:
  explicit NestedTask(HWND parent) : parent_(parent) {}
  bool parentEnabledInside = true, parentEnabledAfterInner = true;
  int depthInside = 0, depthInner = 0, busyInside = 0, busyInner = 0, busyAfterInner = 0;
  bool Run() override {
    parentEnabledInside = IsWindowEnabled(parent_) != 0;
    depthInside = RunningProgressTasks();
    busyInside = BusyDepth();
    RunProgressJob("Conversion", parent_, [this](IProgress& p) {
      depthInner = RunningProgressTasks();
      busyInner = BusyDepth();
      // A true from pump is treated as a cancel; otherwise the inner job ends Done at once.
      return p.pump() ? TaskResult::Cancelled : TaskResult::Done;
    });
    busyAfterInner = BusyDepth();
    parentEnabledAfterInner = IsWindowEnabled(parent_) != 0;
    return true;
  }

 private:
  HWND parent_;
};

}  // namespace

TEST_F(ProgressDialogTest, ARunningTaskIsNotRunTwiceAndNestedTasksKeepTheFrameDisabled) {
  ReentrantTask task(frame);
  task.title = "Enregistrement";
  EXPECT_TRUE(RunWithProgress(task, frame));
  EXPECT_EQ(task.runs, 1);
  EXPECT_FALSE(task.secondResult);
  // The dialog field is back to null once the task has returned.
  EXPECT_EQ(task.dialog, nullptr);

  // Every task counts in the one busy count, whoever runs it; the frame hears when it is back at 0.
  static int ended = 0;
  ended = 0;
  SetBusyEndedCallback([] { ++ended; });
  NestedTask outer(frame);
  outer.title = "Mixer";
  RunWithProgress(outer, frame);
  SetBusyEndedCallback(nullptr);
  EXPECT_EQ(outer.busyInside, 1);
  EXPECT_EQ(outer.busyInner, 2);
  EXPECT_EQ(outer.busyAfterInner, 1);
  EXPECT_EQ(BusyDepth(), 0);
  EXPECT_EQ(ended, 1) << "once, when the outer task ended";
  EXPECT_FALSE(outer.parentEnabledInside);
  EXPECT_FALSE(outer.parentEnabledAfterInner);
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_EQ(outer.depthInside, 1);
  EXPECT_EQ(outer.depthInner, 2);
  EXPECT_EQ(RunningProgressTasks(), 0);
}

namespace {

// Runs any body with the task itself, so the body can reach its dialog and its pumping waits.
class WaitingTask : public ProgressTask {
 public:
  std::function<void(WaitingTask&)> body;
  bool Run() override {
    body(*this);
    return true;
  }
};

}  // namespace

TEST_F(ProgressDialogTest, WaitsEndOnTheObjectOnTimeOutEvenUnderInputAndOnCancel) {
  // Both are manual-reset events: never is never set, and signalled starts set and stays set
  // across waits.
  HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE signalled = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  int timeoutResult = -1, signalledResult = -1, cancelResult = -1;
  DWORD timeoutTook = 0;
  bool plainWait = true;
  WaitingTask task;
  task.title = "Attente";
  task.body = [&](WaitingTask& t) {
    // A poster thread floods the dialog with WM_NULL every millisecond, so the waits have to end
    // on time while messages keep arriving.
    std::atomic<bool> flood{true};
    HWND dialog = t.dialog;
    std::thread poster([&] {
      while (flood) {
        PostMessageW(dialog, WM_NULL, 0, 0);
        Sleep(1);
      }
    });
    const DWORD start = GetTickCount();
    // Result codes as checked below: 2 on timeout, 0 when the object is signalled, 1 on cancel.
    timeoutResult = WaitForObjectWithPump(t, never, 300);
    timeoutTook = GetTickCount() - start;
    signalledResult = WaitForObjectWithPump(t, signalled, 300);
    // false here means the plain wait ran its 100 ms without a cancel.
    plainWait = WaitWithPump(t, 100);
    flood = false;
    poster.join();
    // After the flood stops, a posted IDCANCEL has to end a 5000 ms wait on an event that is never
    // set, giving 1 instead of a timeout.
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    cancelResult = WaitForObjectWithPump(t, never, 5000);
  };
  RunWithProgress(task, frame);
  EXPECT_EQ(timeoutResult, 2);
  EXPECT_GE(timeoutTook, 290u);
  EXPECT_LT(timeoutTook, 2000u);
  EXPECT_EQ(signalledResult, 0);
  EXPECT_FALSE(plainWait);
  EXPECT_EQ(cancelResult, 1);
  CloseHandle(never);
  CloseHandle(signalled);
}

// Closing the program cancels every running task, a nested one started by another module included;
// each sees the cancel at its next pump, and the frame comes back enabled.
TEST_F(ProgressDialogTest, CancellingAllReachesEveryNestedTask) {
  // The outer task starts an inner job from its body, and that inner job cancels every task.
  WaitingTask outer;
  outer.title = "Mixer";
  ProgressTask* seenOuter = nullptr;
  ProgressTask* seenInner = nullptr;
  TaskResult innerStatus = TaskResult::Done;  // until the inner task reports
  bool outerCancelled = false;
  outer.body = [&](WaitingTask& t) {
    seenOuter = CurrentProgressTask();
    innerStatus = RunProgressJob("Conversion", frame, [&](IProgress& p) {
      seenInner = CurrentProgressTask();
      // Called from inside the inner job; the inner job's next pump reports it, then the outer
      // task's PumpMessages reports it too.
      CancelAllProgressTasks();
      return p.pump() ? TaskResult::Cancelled : TaskResult::Done;
    });
    // true here means the outer task saw the cancel as well.
    outerCancelled = PumpMessages(t);
  };
  RunWithProgress(outer, frame);
  EXPECT_EQ(seenOuter, &outer);
  EXPECT_NE(seenInner, nullptr);
  EXPECT_NE(seenInner, &outer);
  EXPECT_EQ(innerStatus, TaskResult::Cancelled);
  EXPECT_TRUE(outerCancelled);
  // With both tasks returned, no task is current any more.
  EXPECT_EQ(CurrentProgressTask(), nullptr);
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_EQ(findDialog(L"Mixer"), nullptr);
  EXPECT_EQ(findDialog(L"Conversion"), nullptr);
}
