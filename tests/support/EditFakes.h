// Scripted stand-ins for the program around the edit commands: a host that records what the
// commands ask of it and answers dialogs and file choices from a script, and a system clipboard
// held in memory.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/EditDialogs.h"
#include "document/EditHost.h"
#include "document/Undo.h"

namespace tvtest {

class FakeSystemClipboard : public tv::SystemClipboard {
 public:
  bool announceWave(Renderer render) override {
    ++announced;
    renderer = std::move(render);
    wave.reset();
    return true;
  }
  bool hasWave() override { return wave.has_value() || static_cast<bool>(renderer); }
  std::optional<std::vector<uint8_t>> getWave() override {
    if (wave) return wave;
    std::vector<uint8_t> bytes;
    if (renderer && renderer(bytes)) return bytes;
    return std::nullopt;
  }
  // What another program would receive now (the delayed rendering).
  std::optional<std::vector<uint8_t>> render() {
    std::vector<uint8_t> bytes;
    if (renderer && renderer(bytes)) return bytes;
    return std::nullopt;
  }
  int announced = 0;
  Renderer renderer;
  std::optional<std::vector<uint8_t>> wave;  // put there by "another program"
};

class FakeEditHost : public tv::EditHost {
 public:
  explicit FakeEditHost(std::string folder) : folder_(std::move(folder)) {}

  void stopPlayback() override { ++stops; }
  void play(tv::AudioDocument&, int32_t from) override { plays.push_back(from); }
  void redraw(tv::AudioDocument&) override { ++redraws; }
  bool checkWorkingSpace(const std::string& message) override {
    if (!spaceOk) recorder.show("Espace Disque Insuffisant", message, tv::BoxKind::Information);
    return spaceOk;
  }
  tv::IPrompts& prompts() override { return recorder; }
  tv::TaskResult runTask(const std::string& title, const std::function<tv::TaskResult(tv::IProgress&)>& job) override {
    tasks.push_back(title);
    tv::HeadlessProgress progress;
    if (cancelAfterPumps >= 0) progress.cancelWhen = [this](int pumps) { return pumps > cancelAfterPumps; };
    return job(progress);
  }
  bool newDocument(tv::Sound& sound, const std::string& name) override {
    created.push_back({name, tv::Sound(sound)});
    tv::clearSound(sound);
    return true;
  }
  void arrangeWindows() override { ++arranged; }
  bool saveDocument(tv::AudioDocument& doc) override {
    ++saves;
    if (saveSucceeds) tv::markDocumentSaved(doc);
    return saveSucceeds;
  }
  bool isOpen(const tv::AudioDocument&) override { return open; }
  std::optional<std::string> chooseFile(const tv::FileChoice& choice) override {
    choices.push_back(choice);
    if (files.empty()) return std::nullopt;
    auto f = files.front();
    files.pop_front();
    return f;
  }
  bool prepareSave(const std::string& path, int32_t rate, int channels) override {
    prepared.push_back({path, rate, channels});
    return prepareSucceeds;
  }
  struct Prepared {
    std::string path;
    int32_t rate;
    int channels;
  };
  std::vector<Prepared> prepared;
  bool prepareSucceeds = true;
  // Dialogs: the script gets the model and returns whether OK was taken; by default OK with the
  // values shown.
  std::function<bool(tv::MixDialogModel&)> mixDialog = [](tv::MixDialogModel& m) {
    const auto& p = m.params();
    return !m.accept(std::to_string(p.volume), p.mode, std::to_string(p.fadeFrames), p.pan);
  };
  std::function<bool(tv::SilenceDialogModel&)> silenceDialog = [](tv::SilenceDialogModel& m) {
    return !m.accept(std::to_string(m.milliseconds()));
  };
  std::function<bool(tv::RepeatDialogModel&)> repeatDialog = [](tv::RepeatDialogModel& m) {
    return !m.accept(std::to_string(m.times()));
  };
  std::function<bool(tv::AutoSplitDialogModel&)> autoSplitDialog = [](tv::AutoSplitDialogModel& m) {
    return !m.accept(std::to_string(m.thresholdDb()), std::to_string(m.durationMs()));
  };
  bool runMixDialog(tv::MixDialogModel& m) override { return mixDialog(m); }
  bool runSilenceDialog(tv::SilenceDialogModel& m) override { return silenceDialog(m); }
  bool runRepeatDialog(tv::RepeatDialogModel& m) override { return repeatDialog(m); }
  bool runAutoSplitDialog(tv::AutoSplitDialogModel& m) override { return autoSplitDialog(m); }
  std::string exchangeFolder() override { return folder_; }

  struct Created {
    std::string name;
    tv::Sound sound;
  };
  int stops = 0, redraws = 0, arranged = 0, saves = 0;
  std::vector<int32_t> plays;
  bool spaceOk = true, saveSucceeds = true, open = true;
  int cancelAfterPumps = -1;
  tv::RecordingPrompts recorder;
  std::vector<std::string> tasks;
  std::vector<Created> created;
  std::vector<tv::FileChoice> choices;
  std::deque<std::optional<std::string>> files;

 private:
  std::string folder_;
};

}  // namespace tvtest
