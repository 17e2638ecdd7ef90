// Natively there is no system speech interface: no voices, and any synthesis fails as "no engine".
#include "speech/SpeechEngines.h"

namespace tv {

namespace {

class NoSpeechEngines final : public ISpeechEngines {
 public:
  std::vector<std::string> sapi5Voices() override { return {}; }
  std::vector<std::string> sapi4Engines() override { return {}; }
  SpeakOutcome speak5(int, const std::string&, const std::string&, IProgress&) override {
    return {TaskResult::Failed, SpeakFailure::NoEngine};
  }
  SpeakOutcome speak4(int, const std::string&, const std::string&, IProgress&) override {
    return {TaskResult::Failed, SpeakFailure::NoEngine};
  }
};

}  // namespace

std::unique_ptr<ISpeechEngines> systemSpeechEngines() { return std::make_unique<NoSpeechEngines>(); }

}  // namespace tv
