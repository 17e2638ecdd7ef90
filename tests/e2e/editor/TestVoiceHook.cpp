// Linked only into trelvox-test.exe: when TV_TEST_VOICE names a WAV file, the text-to-speech
// dialog lists three voices of the test build instead of the system's (Wine's speech interface
// lists a voice but cannot speak): "Voix d'essai" writes that file as its speech, word by word on
// the progress bar; "Voix en panne" refuses to speak; "Voix bloquée" never finishes, as a stalled
// engine, until the user cancels.
#include <windows.h>

#include <string>
#include <vector>

#include "core/win32/WideText.h"
#include "speech/SpeechEngines.h"

namespace {

class TestVoices final : public tv::ISpeechEngines {
 public:
  explicit TestVoices(std::wstring wav) : wav_(std::move(wav)) {}
  std::vector<std::string> sapi5Voices() override { return {"Voix d'essai", "Voix en panne", "Voix bloquée"}; }
  std::vector<std::string> sapi4Engines() override { return {}; }
  tv::SpeakOutcome speak5(int voice, const std::string& text, const std::string& path, tv::IProgress& progress) override {
    if (voice == 1) return {tv::TaskResult::Failed, tv::SpeakFailure::Speak};
    if (voice == 2) {
      for (;;) {
        Sleep(50);
        if (progress.pump()) return {tv::TaskResult::Cancelled, tv::SpeakFailure::None};
      }
    }
    for (size_t at = 0; at < text.size(); at = text.find(' ', at + 1)) {
      progress.setProgress(tv::wordProgress(at, text.size()));
      if (progress.pump()) return {tv::TaskResult::Cancelled, tv::SpeakFailure::None};
    }
    if (!CopyFileW(wav_.c_str(), tv::wide(path).c_str(), FALSE)) return {tv::TaskResult::Failed, tv::SpeakFailure::Output};
    return {tv::TaskResult::Done, tv::SpeakFailure::None};
  }
  tv::SpeakOutcome speak4(int, const std::string&, const std::string&, tv::IProgress&) override {
    return {tv::TaskResult::Failed, tv::SpeakFailure::NoEngine};
  }

 private:
  std::wstring wav_;
};

std::unique_ptr<tv::ISpeechEngines> testVoices() {
  wchar_t value[1024] = {};
  const DWORD n = GetEnvironmentVariableW(L"TV_TEST_VOICE", value, 1023);
  if (n == 0 || n >= 1023) return nullptr;
  return std::make_unique<TestVoices>(std::wstring(value, n));
}

[[maybe_unused]] const bool g_installed = (tv::setSpeechEnginesFactory(&testVoices), true);

}  // namespace
