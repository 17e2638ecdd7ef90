// Segment chains: range operations, reference counting and the block files they keep alive.
#include <gtest/gtest.h>

#include <limits>

#include "store/BlockStore.h"
#include "store/Sound.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ramp;
using tvtest::samplesOf;
using tvtest::soundFrom;

namespace {

class SoundTest : public tvtest::StoreTest {};

std::vector<int32_t> slice(const std::vector<int32_t>& v, size_t from, size_t to) {
  return std::vector<int32_t>(v.begin() + from, v.begin() + to);
}

}  // namespace

TEST_F(SoundTest, EmptySoundIsMono44100WithNoFrames) {
  Sound s;
  EXPECT_EQ(soundLength(s), 0);
  EXPECT_EQ(s.sampleRate, 44100);
  EXPECT_EQ(s.channels, 1);
  EXPECT_TRUE(samplesOf(s).empty());
}

TEST_F(SoundTest, DeleteInsideOneSegmentSplitsItAndTakesAReference) {
  auto data = ramp(1000, 1);
  Sound s = soundFrom(8000, 1, data);
  BlockId id = s.first->block;
  EXPECT_EQ(blockStore().refCount(id), 1);
  deleteRange(s, 100, 200);
  EXPECT_EQ(segmentCount(s), 2);
  EXPECT_EQ(s.first->block, s.first->next->block);
  EXPECT_EQ(blockStore().refCount(id), 2);
  auto expected = slice(data, 0, 100);
  auto tail = slice(data, 200, 1000);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(samplesOf(s), expected);
}

TEST_F(SoundTest, DeletingWholeSegmentsReleasesThemAndTheLastReferenceRemovesBothFiles) {
  Sound a = soundFrom(8000, 1, ramp(300, 1));
  Sound b = soundFrom(8000, 1, ramp(300, 1, 1000));
  BlockId idA = a.first->block, idB = b.first->block;
  Sound joined;
  copySound(a, joined);
  insertSound(joined, 300, b);
  clearSound(a);
  clearSound(b);
  EXPECT_EQ(blockFiles().size(), 4u);  // two .aud and two .grf
  deleteRange(joined, 0, 300);          // exactly the first segment
  EXPECT_EQ(blockStore().refCount(idA), 0);
  EXPECT_EQ(blockStore().refCount(idB), 1);
  EXPECT_EQ(blockFiles(), (std::vector<std::string>{std::to_string(idB) + ".aud", std::to_string(idB) + ".grf"}));
  EXPECT_EQ(samplesOf(joined), ramp(300, 1, 1000));
  clearSound(joined);
  EXPECT_TRUE(blockFiles().empty());
}

TEST_F(SoundTest, DeleteRangeAcrossSegmentsAndClampedBounds) {
  // Three segments of 100 frames: 0..99, 1000.., 2000..
  Sound s = soundFrom(8000, 1, ramp(100, 1));
  insertSound(s, 100, soundFrom(8000, 1, ramp(100, 1, 1000)));
  insertSound(s, 200, soundFrom(8000, 1, ramp(100, 1, 2000)));
  std::vector<int32_t> all = samplesOf(s);
  struct Case {
    int32_t a, b;
    size_t keepHead, keepFrom;  // expected: all[0, keepHead) + all[keepFrom, 300)
  } cases[] = {
      {50, 250, 50, 250}, {-20, 150, 0, 150}, {100, 200, 100, 200}, {250, 1000, 250, 300}, {150, 150, 300, 300},
  };
  for (const auto& c : cases) {
    Sound t(s);
    deleteRange(t, c.a, c.b);
    auto expected = slice(all, 0, c.keepHead);
    auto tail = slice(all, c.keepFrom, 300);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(samplesOf(t), expected) << c.a << ".." << c.b;
  }
  Sound t(s);
  deleteRange(t, 200, 100);  // reversed: nothing
  deleteRange(t, -10, -5);   // before the start: nothing
  EXPECT_EQ(samplesOf(t), all);
}

TEST_F(SoundTest, CopyRangeOutsideTheSoundIsPaddedWithSilence) {
  auto data = ramp(200, 2, 1);
  Sound s = soundFrom(22050, 2, data);
  Sound piece;
  ASSERT_TRUE(copyRange(s, piece, -100, 250));
  EXPECT_EQ(soundLength(piece), 350);
  EXPECT_EQ(piece.channels, 2);
  EXPECT_EQ(piece.sampleRate, 22050);
  std::vector<int32_t> expected(200, 0);
  expected.insert(expected.end(), data.begin(), data.end());
  expected.resize(700, 0);
  EXPECT_EQ(samplesOf(piece), expected);

  Sound far;
  ASSERT_TRUE(copyRange(s, far, 500, 600));  // wholly beyond the end
  EXPECT_EQ(samplesOf(far), std::vector<int32_t>(200, 0));
  Sound untouched = soundFrom(22050, 2, ramp(5, 2));
  copyRange(s, untouched, 10, 5);  // end before start: nothing happens
  EXPECT_EQ(soundLength(untouched), 5);
}

TEST_F(SoundTest, InsertPastTheEndPadsTheGapAndNegativePositionsKeepDistance) {
  Sound s = soundFrom(8000, 1, ramp(10, 1, 1));
  Sound piece = soundFrom(8000, 1, {7, 8});
  Sound t(s);
  ASSERT_TRUE(insertSound(t, 15, piece));
  EXPECT_EQ(samplesOf(t), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 0, 0, 0, 0, 7, 8}));
  Sound u(s);
  ASSERT_TRUE(insertSound(u, -3, piece));  // the piece, 3 frames of silence, then the old sound
  auto got = samplesOf(u);
  EXPECT_EQ(slice(got, 0, 6), (std::vector<int32_t>{7, 8, 0, 0, 0, 1}));
  EXPECT_EQ(got.size(), 15u);
  Sound v(s);
  ASSERT_TRUE(insertSound(v, 4, piece));  // inside: split around the piece
  EXPECT_EQ(samplesOf(v), (std::vector<int32_t>{1, 2, 3, 4, 7, 8, 5, 6, 7, 8, 9, 10}));
}

TEST_F(SoundTest, InsertSilenceRules) {
  Sound s = soundFrom(8000, 1, ramp(10, 1, 1));
  Sound past(s);
  ASSERT_TRUE(insertSilence(past, 12, 3));  // one silent node of count plus the gap
  EXPECT_EQ(segmentCount(past), 2);
  EXPECT_EQ(soundLength(past), 15);
  EXPECT_EQ(past.first->next->block, NO_BLOCK);
  Sound before(s);
  ASSERT_TRUE(insertSilence(before, -2, 5));  // only the part landing at frame 0 or later
  EXPECT_EQ(soundLength(before), 13);
  Sound nothing(s);
  insertSilence(nothing, -5, 3);
  insertSilence(nothing, 3, -4);  // a negative count changes nothing
  EXPECT_EQ(samplesOf(nothing), samplesOf(s));
  Sound inside(s);
  insertSilence(inside, 2, 2);
  EXPECT_EQ(samplesOf(inside), (std::vector<int32_t>{1, 2, 0, 0, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(SoundTest, KeepRepeatReplaceAndCut) {
  auto data = ramp(10, 1, 1);
  Sound s = soundFrom(8000, 1, data);
  Sound kept(s);
  keepRange(kept, 2, 5);
  EXPECT_EQ(samplesOf(kept), (std::vector<int32_t>{3, 4, 5}));
  Sound reversed(s);
  keepRange(reversed, 5, 2);  // end before start: no change (it would empty the sound)
  EXPECT_EQ(soundLength(reversed), 10);
  Sound rep(s);
  ASSERT_TRUE(repeatRange(rep, 1, 3, 2));
  EXPECT_EQ(samplesOf(rep), (std::vector<int32_t>{1, 2, 3, 2, 3, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  Sound rp(s);
  ASSERT_TRUE(replaceRange(rp, 1, 9, soundFrom(8000, 1, {42})));
  EXPECT_EQ(samplesOf(rp), (std::vector<int32_t>{1, 42, 10}));
  Sound cut(s), clip;
  ASSERT_TRUE(cutRange(cut, clip, 0, 4));
  EXPECT_EQ(samplesOf(clip), (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(soundLength(cut), 6);
}

TEST_F(SoundTest, SelfAliasingIsSafe) {
  Sound s = soundFrom(8000, 1, {1, 2, 3});
  copySound(s, s);
  assignSound(s, s);
  EXPECT_EQ(samplesOf(s), (std::vector<int32_t>{1, 2, 3}));
  ASSERT_TRUE(insertSound(s, 1, s));
  EXPECT_EQ(samplesOf(s), (std::vector<int32_t>{1, 1, 2, 3, 2, 3}));
  ASSERT_TRUE(replaceRange(s, 0, 2, s));
  EXPECT_EQ(soundLength(s), 10);
}

TEST_F(SoundTest, LengthsBeyondInt32AreRefusedWithoutChange) {
  Sound s = soundFrom(8000, 1, {1, 2, 3});
  const int32_t big = std::numeric_limits<int32_t>::max() - 1;
  EXPECT_FALSE(insertSilence(s, 1, big));
  EXPECT_EQ(soundLength(s), 3);
  Sound huge;
  ASSERT_TRUE(insertSilence(huge, 0, big));
  EXPECT_FALSE(insertSound(huge, 0, s));
  EXPECT_FALSE(repeatRange(s, 0, 3, big));
  EXPECT_EQ(soundLength(huge), big);
  EXPECT_EQ(soundLength(s), 3);
}

TEST_F(SoundTest, ScaleGainsMultipliesFirstAndSaturates) {
  struct Case {
    int32_t gain, percent, expected;
  } cases[] = {
      {UNITY_GAIN, 200, 33554432}, {UNITY_GAIN, 50, 8388608}, {UNITY_GAIN, 100, UNITY_GAIN},
      {UNITY_GAIN, 33, 5536481}, {999, 50, 499}, {-999, 50, -499},
      {2000000000, 150, 2147483647}, {2147483647, 50, 2147483647}, {UNITY_GAIN, 0, 0},
  };
  for (const auto& c : cases) {
    Sound s;
    insertSilence(s, 0, 10);
    s.first->gain = c.gain;
    scaleGains(s, c.percent);
    EXPECT_EQ(s.first->gain, c.expected) << c.gain << " × " << c.percent << " %";
  }
  Sound s = soundFrom(8000, 1, {1000, 2000, 3001, -3001, -524288, 524271, 7000});
  scaleRangeVolume(s, 50, 1, 6);
  // Halved exactly, halves rounded upwards; outside the range untouched.
  EXPECT_EQ(samplesOf(s), (std::vector<int32_t>{1000, 1000, 1501, -1500, -262144, 262136, 7000}));
}
