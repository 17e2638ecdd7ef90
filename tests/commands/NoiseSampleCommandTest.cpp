// "Échantillon de Bruit" takes the noise sample from the selection, inside a progress dialog that
// can be cancelled, and changes nothing in the document.
#include <gtest/gtest.h>

#include <numeric>

#include "commands/FakeEffectHost.h"
#include "commands/NoiseSampleCommand.h"
#include "effects/NoiseReduction.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::noise;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

double meanMagnitude(const NoiseProfile& p) {
  double sum = 0;
  size_t n = 0;
  for (const auto& ch : p.magnitudes) {
    sum = std::accumulate(ch.begin(), ch.end(), sum);
    n += ch.size();
  }
  return n ? sum / static_cast<double>(n) : 0;
}

class NoiseSampleTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    sharedNoiseProfile() = NoiseProfile{};
    // One second of loud noise, then one second 40 dB quieter.
    auto loud = noise(22050, 2, 7, 500000), quiet = noise(22050, 2, 8, 5000);
    samples = loud;
    samples.insert(samples.end(), quiet.begin(), quiet.end());
    host.doc->sound = soundFrom(22050, 2, samples);
  }
  void TearDown() override {
    sharedNoiseProfile() = NoiseProfile{};
    StoreTest::TearDown();
  }
  tvtest::FakeEffectHost host;
  std::vector<int32_t> samples;
};

}  // namespace

// The selection is the sample: the quiet second gives a profile far below the loud one's. No
// undo step, no edit: the document stays as it was.
TEST_F(NoiseSampleTest, TheSelectionBecomesTheSampleAndTheDocumentStays) {
  struct { int32_t start, end; } ranges[] = {{0, 22050}, {22050, 44100}};
  double level[2] = {};
  for (int i = 0; i < 2; ++i) {
    host.doc->selectionStart = ranges[i].start;
    host.doc->selectionEnd = ranges[i].end;
    ASSERT_EQ(runTakeNoiseSampleCommand(host), NoiseSampleResult::Taken);
    ASSERT_TRUE(sharedNoiseProfile().valid());
    EXPECT_EQ(sharedNoiseProfile().channels, 2);
    EXPECT_TRUE(profileFits(sharedNoiseProfile(), 22050, 2));
    level[i] = meanMagnitude(sharedNoiseProfile());
  }
  EXPECT_GT(level[0], level[1] * 30) << "the loud second against the quiet one (40 dB apart)";
  EXPECT_EQ(host.progressTitle, "Faire un Echantillonnage du Bruit");
  EXPECT_EQ(samplesOf(host.doc->sound), samples);
  EXPECT_EQ(host.doc->modified, 0);
  EXPECT_TRUE(host.finished.empty());
  EXPECT_TRUE(host.boxes.shown.empty());
}

// Without a selection the whole document is the sample; more than 8 seconds is refused with the
// message and the sample taken before stays, as it does when the user cancels.
TEST_F(NoiseSampleTest, TooLongOrCancelledKeepsTheSampleTakenBefore) {
  host.doc->selectionStart = host.doc->selectionEnd = 0;
  ASSERT_EQ(runTakeNoiseSampleCommand(host), NoiseSampleResult::Taken);
  const double before = meanMagnitude(sharedNoiseProfile());

  // 8 seconds at 22050 Hz is the longest sample; one frame more is refused.
  struct { int32_t frames; NoiseSampleResult result; } cases[] = {
      {22050 * 8 + 1, NoiseSampleResult::TooLong},
      {22050 * 8, NoiseSampleResult::Taken},
  };
  for (const auto& c : cases) {
    sharedNoiseProfile() = NoiseProfile{};
    ASSERT_EQ(runTakeNoiseSampleCommand(host), NoiseSampleResult::Taken);  // the sample before
    host.doc->sound = soundFrom(22050, 2, noise(c.frames, 2, 9, 100));
    host.doc->selectionStart = 0;
    host.doc->selectionEnd = c.frames;
    host.boxes.shown.clear();
    const double sampleBefore = meanMagnitude(sharedNoiseProfile());
    EXPECT_EQ(runTakeNoiseSampleCommand(host), c.result) << c.frames;
    if (c.result == NoiseSampleResult::TooLong) {
      ASSERT_EQ(host.boxes.shown.size(), 1u);
      EXPECT_EQ(host.boxes.shown[0].caption, "Erreur de Réduction Manuelle du Bruit");
      EXPECT_EQ(host.boxes.shown[0].text,
                "Vous ne pouvez pas échantillonner une zone de votre fichier audio supérieure à 8 secondes. Veuillez "
                "sélectionner une zone plus courte.");
      EXPECT_EQ(meanMagnitude(sharedNoiseProfile()), sampleBefore);
    } else {
      EXPECT_TRUE(host.boxes.shown.empty());
      EXPECT_LT(meanMagnitude(sharedNoiseProfile()), sampleBefore / 100);
    }
    host.doc->sound = soundFrom(22050, 2, samples);
    host.doc->selectionStart = host.doc->selectionEnd = 0;
  }

  ASSERT_EQ(runTakeNoiseSampleCommand(host), NoiseSampleResult::Taken);
  host.doc->selectionStart = 22050;
  host.doc->selectionEnd = 44100;
  host.cancelWhen = [](int) { return true; };
  EXPECT_EQ(runTakeNoiseSampleCommand(host), NoiseSampleResult::Cancelled);
  EXPECT_EQ(meanMagnitude(sharedNoiseProfile()), before);
}
