// The SAPI 5 voices of the system the tests run on (Wine lists one voice whose Speak is not
// implemented; Windows has at least one that speaks): names listed, a voice index beyond the list
// refused as "no engine", and a synthesis that either writes the asked format (22050 Hz, 16 bits,
// mono) or fails with a reason, never a success without a file.
#include <gtest/gtest.h>

#include <cstring>

#include "core/File.h"
#include "speech/SpeechEngines.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

struct WavHead {
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
};

bool readHead(const std::string& path, WavHead& out) {
  const std::vector<uint8_t> b = tvtest::readFileBytes(path);
  if (b.size() < 36 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
  for (size_t at = 12; at + 8 <= b.size();) {
    uint32_t size = 0;
    std::memcpy(&size, &b[at + 4], 4);
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 24 <= b.size()) {
      std::memcpy(&out.format, &b[at + 8], 2);
      std::memcpy(&out.channels, &b[at + 10], 2);
      std::memcpy(&out.rate, &b[at + 12], 4);
      std::memcpy(&out.bits, &b[at + 22], 2);
      return true;
    }
    at += 8 + size + (size & 1);
  }
  return false;
}

}  // namespace

TEST(SapiVoices, SystemVoicesSpeakTheAskedFormatOrFailWithAReason) {
  std::unique_ptr<ISpeechEngines> engines = systemSpeechEngines();
  const std::vector<std::string> voices = engines->sapi5Voices();
  for (const std::string& name : voices) EXPECT_FALSE(name.empty());
  EXPECT_TRUE(engines->sapi4Engines().empty());

  tvtest::ScratchDir dir;
  const std::string beyond = dir.file("beyond.wav");
  HeadlessProgress progress;
  const SpeakOutcome none = engines->speak5(static_cast<int>(voices.size()) + 5, "Bonjour", beyond, progress);
  EXPECT_EQ(none.result, TaskResult::Failed);
  EXPECT_EQ(none.failure, SpeakFailure::NoEngine);

  if (voices.empty()) return;
  const std::string path = dir.file("voix.wav");
  const SpeakOutcome spoken = engines->speak5(0, "Bonjour tout le monde.", path, progress);
  if (spoken.result == TaskResult::Done) {
    WavHead head;
    ASSERT_TRUE(readHead(path, head)) << "a finished synthesis left no WAV";
    EXPECT_EQ(head.format, 1);
    EXPECT_EQ(head.rate, 22050u);
    EXPECT_EQ(head.bits, 16);
    EXPECT_EQ(head.channels, 1);
    EXPECT_DOUBLE_EQ(progress.fraction, 1.0);
  } else {
    EXPECT_EQ(spoken.result, TaskResult::Failed);
    EXPECT_NE(spoken.failure, SpeakFailure::None);
    // The file the stream was bound to is closed: it can be deleted at once.
    EXPECT_TRUE(removeFile(path));
  }
  EXPECT_GE(progress.fraction, 0.0);
  EXPECT_LE(progress.fraction, 1.0);
}
