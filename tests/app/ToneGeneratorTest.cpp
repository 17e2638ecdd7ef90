// "Générateur d'Ambiance" over a fake Tonewell: the machine value, the question when it is missing,
// the wait with its progress lines, Cancel and the one-hour budget.
#include <gtest/gtest.h>

#include "app/ToneGenerator.h"

using namespace tv;

namespace {

struct FakeTonewell final : ChildProcess {
  int* waits;
  int endsAfter;  // waits before it ends (-1: never)
  bool* detached;
  int64_t writeInput(const uint8_t*, size_t, int) override { return -1; }
  void closeInput() override {}
  bool wait(int ms) override {
    EXPECT_EQ(ms, kTonewellSliceMs);
    return ++*waits == endsAfter;
  }
  int exitCode() const override { return 0; }
  void terminate() override { ADD_FAILURE() << "Tonewell must not be terminated"; }
  void detach() override { *detached = true; }
};

struct Host final : IToneGeneratorHost {
  MemorySettings store;
  RecordingPrompts boxes;
  HeadlessProgress progress;
  std::string started;
  bool startFails = false;
  int endsAfter = -1, waits = 0, pages = 0;
  bool detached = false;
  ISettings& settings() override { return store; }
  IPrompts& prompts() override { return boxes; }
  TaskResult runWithProgress(const std::string& title, const std::function<TaskResult(IProgress&)>& job) override {
    progress.title = title;
    return job(progress);
  }
  std::unique_ptr<ChildProcess> start(const std::string& line, std::string* error) override {
    started = line;
    if (startFails) {
      *error = "Impossible de démarrer Tonewell.";
      return nullptr;
    }
    auto c = std::make_unique<FakeTonewell>();
    c->waits = &waits;
    c->endsAfter = endsAfter;
    c->detached = &detached;
    return c;
  }
  void openTonewellPage() override { ++pages; }
};

}  // namespace

TEST(ToneGenerator, WithoutTheValueTheQuestionAndOnlyYesOpensThePage) {
  const struct {
    const char* stored;  // null: absent
    BoxAnswer answer;
    ToneGeneratorResult result;
  } cases[] = {{nullptr, BoxAnswer::Yes, ToneGeneratorResult::PageOpened},
               {nullptr, BoxAnswer::No, ToneGeneratorResult::Declined},
               {nullptr, BoxAnswer::Cancel, ToneGeneratorResult::Declined},
               {"  ", BoxAnswer::Yes, ToneGeneratorResult::PageOpened}};
  for (const auto& c : cases) {
    Host h;
    if (c.stored) h.store.setValue(SettingsRoot::Machine, kTonewellKey, kTonewellValue, c.stored);
    // A value of the same name for the user alone does not count: the value is machine-wide.
    h.store.setValue(SettingsRoot::User, kTonewellKey, kTonewellValue, "C:\\user.exe");
    h.boxes.reply = c.answer;
    EXPECT_EQ(runToneGenerator(h), c.result);
    ASSERT_EQ(h.boxes.shown.size(), 1u);
    EXPECT_EQ(h.boxes.shown[0].caption, "Tonewell est Exigé");
    EXPECT_EQ(h.boxes.shown[0].text, kTonewellMissingText);
    EXPECT_EQ(h.boxes.shown[0].kind, BoxKind::YesNoCancel);
    EXPECT_EQ(h.pages, c.answer == BoxAnswer::Yes ? 1 : 0);
    EXPECT_TRUE(h.started.empty());
  }
}

TEST(ToneGenerator, WaitsForTonewellUntilItEndsCancelOrTheHour) {
  const struct {
    int endsAfter, cancelAt;
    ToneGeneratorResult result;
    int waits;
    bool detached;
  } cases[] = {
      {5, -1, ToneGeneratorResult::Closed, 5, false},
      {-1, 3, ToneGeneratorResult::Cancelled, 3, true},
      {-1, -1, ToneGeneratorResult::TimedOut, kTonewellWaitMs / kTonewellSliceMs, true},
  };
  for (const auto& c : cases) {
    Host h;
    h.store.setValue(SettingsRoot::Machine, kTonewellKey, kTonewellValue, "\"C:\\Tonewell\\tonewell.exe\" /new");
    h.endsAfter = c.endsAfter;
    if (c.cancelAt > 0) h.progress.cancelWhen = [&](int n) { return n == c.cancelAt; };
    EXPECT_EQ(runToneGenerator(h), c.result);
    EXPECT_EQ(h.started, "\"C:\\Tonewell\\tonewell.exe\" /new");
    EXPECT_EQ(h.waits, c.waits);
    EXPECT_EQ(h.detached, c.detached);
    EXPECT_EQ(h.progress.title, "Générateur d'Ambiance");
    EXPECT_EQ(h.progress.lines[0], "Veuillez fermer Tonewell");
    EXPECT_EQ(h.progress.lines[1], "pour poursuivre...");
    EXPECT_TRUE(h.boxes.shown.empty());
  }
}

TEST(ToneGenerator, AProgramThatCannotStartIsReported) {
  Host h;
  h.store.setValue(SettingsRoot::Machine, kTonewellKey, kTonewellValue, "C:\\missing.exe");
  h.startFails = true;
  EXPECT_EQ(runToneGenerator(h), ToneGeneratorResult::StartFailed);
  ASSERT_EQ(h.boxes.shown.size(), 1u);
  EXPECT_EQ(h.boxes.shown[0].text, "Impossible de démarrer Tonewell.");
}
