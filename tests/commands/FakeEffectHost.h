// The editor's services for the command sequences, headless: a document in memory, settings and
// message boxes recorded, the dialog answered by the test, the progress dialog replaced by a
// progress that can cancel.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "commands/EffectCommand.h"
#include "document/Undo.h"
#include "support/TestSupport.h"

namespace tvtest {

class FakeEffectHost : public tv::IEffectHost {
 public:
  tv::DocumentRef doc = tv::DocumentRef::create();
  bool haveDocument = true;
  tv::MemorySettings store;
  tv::RecordingPrompts boxes;
  std::string folder;
  int stops = 0;
  bool acceptDialog = true;
  std::function<void(tv::EffectArgs&)> dialogEdit;
  int dialogs = 0;
  int32_t previewLength = -1;
  std::function<bool(int)> cancelWhen;
  std::string progressTitle;
  std::vector<std::pair<int32_t, int32_t>> finished;  // (position, preroll) of each finishEdit

  tv::AudioDocument* activeDocument() override { return haveDocument ? doc.get() : nullptr; }
  void stopPlayback() override { ++stops; }
  tv::ISettings& settings() override { return store; }
  tv::IPrompts& prompts() override { return boxes; }
  std::string userFolder() override { return folder; }
  bool runDialog(const tv::EffectEntry&, tv::EffectArgs& args, const tv::Sound& preview) override {
    ++dialogs;
    previewLength = tv::soundLength(preview);
    if (dialogEdit) dialogEdit(args);
    return acceptDialog;
  }
  tv::TaskResult runWithProgress(const std::string& title, const std::function<tv::TaskResult(tv::IProgress&)>& job) override {
    progressTitle = title;
    tv::HeadlessProgress p;
    p.cancelWhen = cancelWhen;
    return job(p);
  }
  void beginEdit(tv::AudioDocument& d, const std::string& label) override { tv::beginEdit(d, label); }
  void finishEdit(tv::AudioDocument&, int32_t position, int32_t preroll) override {
    finished.emplace_back(position, preroll);
  }
};

}  // namespace tvtest
