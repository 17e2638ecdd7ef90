// The editor's raw-format question during a load: the real dialog, answered from another thread.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "formats/LoadDispatch.h"
#include "formats/win32/RawFormatDialog.h"
#include "formats/win32/RawFormatDialogIds.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"
#include "win32/DialogDriver.h"

using namespace tv;
using tvtest::waitForDialog;

// The test installs a memory settings store and the dialog asker as process-wide hooks, then makes
// three loads of the same file in order: one answered with 8000 Hz, one cancelled, and one
// non-interactive that depends on the rate the first load stored.
TEST(LoadRawDialog, AskedOnceForAnInteractiveLoadAndCancelLeavesThePlaceholder) {
  MemorySettings settings;
  setSettingsStore(&settings);
  RawFormatDialogAsker asker;
  setRawFormatAsker(&asker);
  tvtest::ScratchDir dir;
  // Eight bytes, which the later length check counts as four frames of two bytes each.
  tvtest::writeFileBytes(dir.file("a.raw"), {1, 0, 2, 0, 3, 0, 4, 0});

  bool found = false;
  // openFileSource shows the dialog modally on this thread, so the answer has to come from another
  // thread; if the dialog never appears, the thread returns and the ASSERT on found fails instead
  // of the test hanging.
  std::thread user([&] {
    HWND dialog = waitForDialog(L"Codec Settings");
    if (!dialog) return;
    found = true;
    SetDlgItemTextW(dialog, TV_RAW_RATE, L"8000");
    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  LoadRequest asked;
  asked.path = dir.file("a.raw");
  asked.interactive = true;
  const TaskResult result = openFileSource(asked);
  // Joined before found is read, because found is written on the other thread.
  user.join();
  ASSERT_TRUE(found);
  EXPECT_EQ(result, TaskResult::Done) << asked.error;
  EXPECT_FALSE(asked.interactive);
  EXPECT_EQ(asked.source->sampleRate, 8000);
  EXPECT_EQ(asked.source->length(), 4);
  // The accepted rate is saved to the settings store, and the quiet load below reads it back.
  EXPECT_EQ(settings.readUserInt(kRawAudioSection, "SampleRate", -1), 8000);

  std::thread cancelling([&] {
    if (HWND dialog = waitForDialog(L"Codec Settings")) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  LoadRequest cancelled;
  cancelled.path = dir.file("a.raw");
  cancelled.interactive = true;
  EXPECT_EQ(openFileSource(cancelled), TaskResult::Cancelled);
  cancelling.join();
  // A cancelled load still fills in source, marked as a placeholder.
  EXPECT_EQ(cancelled.source->status, kSourcePlaceholder);

  // Not interactive: the stored settings, no dialog.
  LoadRequest quiet;
  quiet.path = dir.file("a.raw");
  EXPECT_EQ(openFileSource(quiet), TaskResult::Done);
  EXPECT_EQ(quiet.source->sampleRate, 8000);

  // The hooks point at objects on this stack, so they are cleared before the test returns.
  setRawFormatAsker(nullptr);
  setSettingsStore(nullptr);
}
