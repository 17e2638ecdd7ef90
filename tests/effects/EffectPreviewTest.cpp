// The preview button's logic over a recording player.
#include <gtest/gtest.h>

#include "effects/EffectPreview.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

// Stands in for the audio output: records what each play receives and counts stops.
class RecordingPlayer : public IPreviewPlayer {
 public:
  std::vector<std::vector<int32_t>> played;
  std::vector<int32_t> devices;
  int stops = 0;
  bool play(SourceRef stream, int32_t device) override {
    // Reads the whole stream at play time, so played holds the samples after the effect.
    played.push_back(tvtest::readFrames(*stream, stream->length()));
    devices.push_back(device);
    // Play always reports success here, so the preview always enters the playing state.
    return true;
  }
  void stop() override { ++stops; }
};

class PreviewTest : public tvtest::StoreTest {};

}  // namespace

TEST_F(PreviewTest, TogglesPlaysTheCurrentValuesAndRestartsOnChange) {
  Sound copy = tvtest::soundFrom(8000, 1, {1000, -2000, 3000, 4000});
  MemorySettings settings;
  // The preview must pass the configured output device, 3, to play.
  settings.writeUserInt("Settings", "SoundOutDevice", 3);
  RecordingPlayer player;
  const EffectEntry& amplify = *findEffect("amplify");
  EffectPreview preview(amplify, copy, &player, settings);
  ASSERT_TRUE(preview.enabled());
  EXPECT_EQ(preview.label(), "Précédent");
  // At 200 % the first sample, 1000, plays as 2000.
  preview.press({{200}, {}});
  EXPECT_TRUE(preview.playing());
  EXPECT_EQ(preview.label(), "Stop");
  ASSERT_EQ(player.played.size(), 1u);
  EXPECT_EQ(player.devices[0], 3);
  EXPECT_EQ(player.played[0][0], 2000);  // 200 % through the segment-gain stage
  // A change while playing stops once and plays again: 3000 at 50 % gives 1500.
  preview.valuesChanged({{50}, {}});  // restarts with the new value
  EXPECT_EQ(player.stops, 1);
  ASSERT_EQ(player.played.size(), 2u);
  EXPECT_EQ(player.played[1][2], 1500);
  preview.valuesChanged({{9999}, {}});  // typed nonsense is brought into range, never played raw
  // 4000 at the clamped 400 % gives 16000.
  EXPECT_EQ(player.played[2][3], 16000);  // brought to 400 %
  preview.press({{50}, {}});
  EXPECT_FALSE(preview.playing());
  // Pressing while playing stops it; three stops in all, two from restarts.
  EXPECT_EQ(player.stops, 3);
  preview.valuesChanged({{25}, {}});  // not playing: nothing starts
  EXPECT_EQ(player.played.size(), 3u);
}

TEST_F(PreviewTest, DisabledWithoutPlayerOrSelection) {
  MemorySettings settings;
  RecordingPlayer player;
  Sound empty(44100, 2);
  Sound some = tvtest::soundFrom(8000, 1, {1, 2});
  // An empty sound or a null player each leave the preview disabled.
  EXPECT_FALSE(EffectPreview(*findEffect("amplify"), empty, &player, settings).enabled());
  EXPECT_FALSE(EffectPreview(*findEffect("amplify"), some, nullptr, settings).enabled());
  EffectPreview none(*findEffect("amplify"), some, nullptr, settings);
  // Pressing a disabled preview starts nothing.
  none.press({{50}, {}});
  EXPECT_FALSE(none.playing());
}
