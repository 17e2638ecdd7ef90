// Whole-document conversion of rate and channels as an editor command: one undoable step,
// cancel, the positions carried over to the new rate.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/ConvertCommand.h"
#include "commands/FakeEffectHost.h"
#include "document/Undo.h"
#include "effects/FormatConversion.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

std::vector<int32_t> tone(int32_t rate, int32_t frames, double freq, double amplitude, int channels = 1) {
  std::vector<int32_t> v(static_cast<size_t>(frames) * channels);
  for (int32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      v[static_cast<size_t>(i) * channels + c] =
          static_cast<int32_t>(std::lround(amplitude * std::sin(6.283185307179586 * freq * i / rate)));
  return v;
}

class ConvertCommandTest : public tvtest::StoreTest {};

}  // namespace

TEST_F(ConvertCommandTest, TheConvertCommandIsOneUndoableStep) {
  tvtest::FakeEffectHost host;
  const auto in = tone(44100, 44100, 440, 200000, 2);
  host.doc->sound = soundFrom(44100, 2, in);
  host.doc->selectionStart = 4410;
  host.doc->selectionEnd = 22050;
  EXPECT_EQ(runConvertCommand(host, 44100, 2), ConvertResult::Unchanged);
  EXPECT_EQ(host.stops, 0);

  host.cancelWhen = [](int pumps) { return pumps == 2; };
  EXPECT_EQ(runConvertCommand(host, 22050, 1), ConvertResult::Cancelled);
  EXPECT_EQ(host.doc->sound.sampleRate, 44100);
  EXPECT_EQ(samplesOf(host.doc->sound), in);

  host.cancelWhen = nullptr;
  EXPECT_EQ(runConvertCommand(host, 22050, 1), ConvertResult::Done);
  EXPECT_EQ(host.progressTitle, kConvertProgressText);
  EXPECT_EQ(host.doc->sound.sampleRate, 22050);
  EXPECT_EQ(host.doc->sound.channels, 1);
  EXPECT_EQ(soundLength(host.doc->sound), 22050);
  EXPECT_EQ(host.doc->selectionStart, 2205);
  EXPECT_EQ(host.doc->selectionEnd, 11025);
  EXPECT_EQ(host.finished.size(), 1u);
  ASSERT_TRUE(undo(*host.doc));
  EXPECT_EQ(host.doc->sound.sampleRate, 44100);
  EXPECT_EQ(host.doc->sound.channels, 2);
  EXPECT_EQ(samplesOf(host.doc->sound), in);
}
