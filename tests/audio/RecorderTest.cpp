// The recorder over a device that delivers a synthetic signal: when it starts recording, what it
// keeps of quiet starts, pauses and ends, the maximum length, stopping, and failing devices.
// Signals are built from 100 ms pieces at 8000 Hz mono (800 frames per input buffer), unless a
// case says otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

#include "FakeWaveIn.h"
#include "audio/Recorder.h"
#include "audio/RecordTakes.h"
#include "core/Notifier.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::FakeWaveIn;

namespace {

constexpr int32_t kRate = 8000;
constexpr int32_t kMs = kRate / 1000;  // frames per millisecond
constexpr double kPi = 3.14159265358979323846;

// A sink like the block writer: seeking back makes the take end there.
class TakeSink final : public SampleSink {
 public:
  TakeSink(int32_t rate, int channels) : SampleSink(rate, channels) {}
  void write(const int32_t* b, int32_t n) override {
    samples.insert(samples.end(), b, b + static_cast<size_t>(n) * channels);
    framesWritten += n;
  }
  void seek(int32_t frame) override {
    samples.resize(static_cast<size_t>(frame) * channels);
    framesWritten = frame;
  }
  std::vector<int32_t> samples;
};

// Loud (a 440 Hz sine at half scale, +6 dB on the level scale), quiet (amplitude 100, -38 dB:
// below the -28 dB silence threshold) and silent pieces, in milliseconds.
struct Signal {
  std::vector<int16_t> pcm;
  int channels = 1;
  Signal& add(int32_t ms, double amplitude, double hz = 440) {
    // A cosine from the piece's start: full amplitude at its first frame, so onsets are exact.
    const int32_t frames = ms * kMs;
    for (int32_t f = 0; f < frames; ++f) {
      const double v = amplitude * std::cos(2 * kPi * hz * f / kRate);
      for (int c = 0; c < channels; ++c) pcm.push_back(static_cast<int16_t>(std::lround(v)));
    }
    return *this;
  }
  Signal& loud(int32_t ms) { return add(ms, 16000); }
  Signal& quiet(int32_t ms) { return add(ms, 100); }
  Signal& silent(int32_t ms) { return add(ms, 0); }
};

struct Events : RecorderListener {
  std::vector<std::string> log;
  std::vector<std::vector<uint8_t>> levels;
  void OnRecordStarted(int32_t p) override { log.push_back("started " + std::to_string(p)); }
  void OnRecordStopped() override { log.push_back("stopped"); }
  void OnRecordPosition(int32_t, int mode) override { log.push_back("mode " + std::to_string(mode)); }
  void OnRecordLevels(const uint8_t* l) override { levels.emplace_back(l, l + 1 + l[0]); }
};

// Frames (mono) where the magnitude first exceeds `above`, from `from` on; -1 when never.
int32_t firstAbove(const std::vector<int32_t>& s, int32_t above, size_t from = 0) {
  for (size_t i = from; i < s.size(); ++i)
    if (std::abs(s[i]) > above) return static_cast<int32_t>(i);
  return -1;
}
int32_t lastAbove(const std::vector<int32_t>& s, int32_t above) {
  for (size_t i = s.size(); i-- > 0;)
    if (std::abs(s[i]) > above) return static_cast<int32_t>(i);
  return -1;
}

// Runs what the input thread notified: queued natively, posted to a window on Windows.
void deliver() {
  deliverPendingNotifications();
#ifdef _WIN32
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
#endif
}

constexpr int32_t kLoudEdge = 100000;  // far above the quiet pieces, far below the loud ones

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dev = std::make_unique<FakeWaveIn>();
    fake = dev.get();
    recorder = std::make_unique<Recorder>(std::move(dev), &events);
  }
  void TearDown() override {
    recorder.reset();
    deliver();
  }
  SinkRef newSink(int channels = 1) {
    sink = new TakeSink(kRate, channels);
    return SinkRef(sink);
  }
  // Waits until the recorder took every whole buffer the signal gives.
  void waitTaken(const Signal& s) {
    const uint64_t buffers = s.pcm.size() / s.channels / inputFramesFor(kRate);
    for (int i = 0; i < 5000 && recorder->buffersTaken() < buffers; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(recorder->buffersTaken(), buffers);
  }
  // Records the whole signal, then stops; the sink's samples.
  std::vector<int32_t> record(const Signal& s, int8_t threshold, int32_t pauseLimitMs, SinkRef target = SinkRef()) {
    if (target->sampleRate != kRate || !target->usable()) target = newSink(s.channels);
    fake->setSignal(s.pcm, s.channels);
    EXPECT_TRUE(recorder->Start(target, threshold, pauseLimitMs));
    waitTaken(s);
    recorder->Stop();
    deliver();
    return sink->samples;
  }

  Events events;
  FakeWaveIn* fake = nullptr;
  TakeSink* sink = nullptr;  // held by the handles given out
  std::unique_ptr<Recorder> recorder;
};

}  // namespace

TEST_F(RecorderTest, OpensThePreferredDeviceWithThirtyTwoTenthSecondBuffers) {
  Signal s;
  s.channels = 2;
  s.loud(300);
  SinkRef target = newSink(2);
  fake->setSignal(s.pcm, 2);
  recorder->setDevice(0);
  ASSERT_TRUE(recorder->Start(target, -24, 5000));
  ASSERT_EQ(fake->opens().size(), 1u);
  EXPECT_EQ(fake->opens()[0].deviceId, -1);
  EXPECT_EQ(fake->opens()[0].rate, kRate);
  EXPECT_EQ(fake->opens()[0].channels, 2);
  EXPECT_FALSE(fake->opens()[0].mapped);
  EXPECT_EQ(fake->preparedSizes(), std::vector<uint32_t>(32, 800 * 2 * 2));
  recorder->Stop();
  EXPECT_FALSE(fake->isOpen());
  EXPECT_EQ(fake->prepared(), 0);

  // Device n is n - 1; a refused format is retried with the system's conversion.
  fake->refuseUnmapped = true;
  recorder->setDevice(3);
  ASSERT_TRUE(recorder->Start(newSink(), -24, 5000));
  const auto opens = fake->opens();
  ASSERT_EQ(opens.size(), 3u);
  EXPECT_EQ(opens[1].deviceId, 2);
  EXPECT_FALSE(opens[1].mapped);
  EXPECT_TRUE(opens[2].mapped);
  recorder->Stop();
}

TEST_F(RecorderTest, WithoutAutomaticTrimEverythingFromTheFirstBufferIsKept) {
  Signal s;
  s.silent(1000).quiet(500).loud(500).silent(2000);
  const auto take = record(s, -127, 216000000);
  // Not a frame is cut: the silence at both ends stays.
  EXPECT_EQ(take.size(), s.pcm.size());
  EXPECT_EQ(firstAbove(take, kLoudEdge), 1500 * kMs);
  EXPECT_EQ(lastAbove(take, kLoudEdge) / (100 * kMs), 19);
  EXPECT_EQ(events.log.front(), "started 0");
}

TEST_F(RecorderTest, AQuietStartIsDroppedButItsLast50MsBeforeTheFirstLoudBuffer) {
  Signal s;
  s.quiet(1000).loud(1000);
  const auto take = record(s, -24, 216000000);
  ASSERT_EQ(take.size(), static_cast<size_t>(50 * kMs + 1000 * kMs));
  EXPECT_EQ(firstAbove(take, kLoudEdge), 50 * kMs);
  // The 50 ms are the quiet signal, not silence made up.
  EXPECT_GT(lastAbove(std::vector<int32_t>(take.begin(), take.begin() + 50 * kMs), 800), 0);
}

TEST_F(RecorderTest, SoundBeginningInABuffersSecondHalfTakesNoPreroll) {
  // The first loud buffer holds 25 ms of quiet and 75 ms of sound; then 5 ms of quiet and 95 ms
  // of sound: the first half of that one reaches the threshold.
  for (int32_t quietMs : {1075, 1005}) {
    Signal s;
    s.quiet(quietMs).loud(2000 - quietMs);
    SetUp();
    const auto take = record(s, -24, 216000000);
    const int32_t bufferStart = quietMs / 100 * 100;
    const int32_t preroll = quietMs % 100 < 50 ? 50 : 0;
    EXPECT_EQ(take.size(), static_cast<size_t>((2000 - bufferStart + preroll) * kMs)) << quietMs;
    EXPECT_EQ(firstAbove(take, kLoudEdge), (quietMs - bufferStart + preroll) * kMs) << quietMs;
    TearDown();
  }
}

TEST_F(RecorderTest, VoiceActivationCutsASixSecondPauseToItsFirst450Ms) {
  Signal s;
  s.loud(1000).silent(6000).loud(1000);
  const auto take = record(s, -24, 5000);
  // 1 s of sound, 450 ms of the pause, the 50 ms of pre-roll before the sound returns, 1 s.
  ASSERT_EQ(take.size(), static_cast<size_t>((1000 + 450 + 50 + 1000) * kMs));
  EXPECT_EQ(lastAbove(std::vector<int32_t>(take.begin(), take.begin() + 1450 * kMs), kLoudEdge) / kMs, 999);
  EXPECT_EQ(firstAbove(take, kLoudEdge, 1000 * kMs), 1500 * kMs);
}

TEST_F(RecorderTest, VoiceActivationKeepsAFourSecondPause) {
  Signal s;
  s.loud(1000).silent(4000).loud(1000);
  const auto take = record(s, -24, 5000);
  ASSERT_EQ(take.size(), s.pcm.size());
  EXPECT_EQ(firstAbove(take, kLoudEdge, 1000 * kMs), 5000 * kMs);
}

TEST_F(RecorderTest, StoppingTwoSecondsAfterTheLastSoundKeeps50MsOfSilence) {
  Signal s;
  s.loud(1000).silent(2000);
  const auto take = record(s, -24, 216000000);
  EXPECT_EQ(take.size(), static_cast<size_t>(1050 * kMs));
  // Without automatic trim nothing goes.
  SetUp();
  const auto all = record(s, -127, 216000000);
  EXPECT_EQ(all.size(), s.pcm.size());
}

TEST_F(RecorderTest, AMaximumLengthStopsTheRecording) {
  recorder->setMaximumMs(500);
  Signal s;
  s.loud(2000);
  SinkRef target = newSink();
  fake->setSignal(s.pcm, 1);
  ASSERT_TRUE(recorder->Start(target, -127, 216000000));
  for (int i = 0; i < 5000 && recorder->active(); ++i) {
    deliver();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(recorder->active());
  // The buffer that went beyond 500 ms is the last: 600 ms, and nothing of what the device held.
  EXPECT_EQ(sink->samples.size(), static_cast<size_t>(600 * kMs));
  EXPECT_EQ(events.log.back(), "stopped");
}

TEST_F(RecorderTest, StopWritesWhatTheDeviceHadReceived) {
  Signal s;
  s.loud(1030);  // 30 ms arrive only when the device is reset
  SinkRef target = newSink();
  fake->setSignal(s.pcm, 1, 30 * kMs);
  ASSERT_TRUE(recorder->Start(target, -24, 216000000));
  Signal whole;
  whole.loud(1000);
  waitTaken(whole);
  recorder->Stop();
  EXPECT_EQ(sink->samples.size(), s.pcm.size());
}

TEST_F(RecorderTest, LevelsAndModesReachTheListener) {
  Signal s;
  s.channels = 2;
  for (int32_t f = 0; f < 300 * kMs; ++f) {  // left loud, right quiet
    s.pcm.push_back(static_cast<int16_t>(std::lround(16000 * std::sin(2 * kPi * 440 * f / kRate))));
    s.pcm.push_back(static_cast<int16_t>(std::lround(100 * std::sin(2 * kPi * 440 * f / kRate))));
  }
  SinkRef target = newSink(2);
  fake->setSignal(s.pcm, 2);
  ASSERT_TRUE(recorder->Start(target, -24, 5000));
  waitTaken(s);
  deliver();
  ASSERT_FALSE(events.levels.empty());
  const auto& l = events.levels.back();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], 2);
  EXPECT_EQ(static_cast<int8_t>(l[1]), 6);    // 20·log10(256000 / 2^17) = 5.8
  EXPECT_EQ(static_cast<int8_t>(l[2]), -38);  // 20·log10(1600 / 2^17) = -38.3
  EXPECT_NE(std::find(events.log.begin(), events.log.end(), "mode 2"), events.log.end());
  recorder->Stop();
}

TEST_F(RecorderTest, FullScaleStereoNoiseGoesThroughTheDcBlockerAsItsModelSays) {
  // Noise over the whole 16-bit range with runs of the extremes, plus a full-scale offset on the
  // left channel, without automatic trim: every sample reaches the take, DC-blocked. The model is
  // the blocker as a linear filter in double precision, y[n] = x[n] - x[n-1] + (1 - k/4096) y[n-1];
  // the integer filter's rounding stays within 4096 / k of it.
  Signal s;
  s.channels = 2;
  uint32_t seed = 12345;
  for (int32_t f = 0; f < 2000 * kMs; ++f) {
    seed = seed * 1664525u + 1013904223u;
    int v = static_cast<int>(seed >> 16) - 32768;
    if (f % 997 < 40) v = f % 2 ? 32767 : -32768;
    s.pcm.push_back(static_cast<int16_t>(f < 1000 * kMs ? 32767 : v));  // left: offset, then noise
    s.pcm.push_back(static_cast<int16_t>(f % 1000 < 30 ? -32768 : v / 3));
  }
  const auto take = record(s, -127, 216000000);
  ASSERT_EQ(take.size(), s.pcm.size());
  const double a = 1.0 - 25.0 / 4096;  // k = 25 at 8000 Hz
  const double tolerance = 4096.0 / 25 + 2;
  for (int c = 0; c < 2; ++c) {
    double x1 = 0, y1 = 0, worst = 0;
    for (size_t f = 0; f < take.size() / 2; ++f) {
      const double x = s.pcm[f * 2 + c] * 16.0;
      const double y = x - x1 + a * y1;
      worst = std::max(worst, std::fabs(take[f * 2 + c] - y));
      x1 = x;
      y1 = y;
    }
    EXPECT_LT(worst, tolerance) << "channel " << c;
  }
}

// ---- faults ----

TEST_F(RecorderTest, AFailedDeviceIsReportedAndReleasesTheSink) {
  fake->refuseAll = true;
  SinkRef target = newSink();
  EXPECT_FALSE(recorder->Start(target, -24, 5000));
  EXPECT_EQ(recorder->mode(), kRecorderIdle);
  EXPECT_EQ(target->refCount, 1u);  // only the test's handle
  EXPECT_EQ(fake->opens().size(), 2u);  // as asked, then mapped
  EXPECT_TRUE(events.log.empty());
  // A device that opens but will not start is a failure too, and is closed again.
  fake->refuseAll = false;
  fake->refuseStart = true;
  EXPECT_FALSE(recorder->Start(target, -24, 5000));
  EXPECT_FALSE(fake->isOpen());
  EXPECT_EQ(fake->prepared(), 0);
  EXPECT_EQ(target->refCount, 1u);
}

TEST_F(RecorderTest, ASlowDeviceIsWaitedForWhetherItOpensOrFails) {
  // Slower than a second and a half, both ways: the answer is the device's, not a guess.
  fake->openDelayMs = 1800;
  fake->refuseAll = true;
  EXPECT_FALSE(recorder->Start(newSink(), -24, 5000));
  EXPECT_EQ(recorder->mode(), kRecorderIdle);
  fake->refuseAll = false;
  fake->openDelayMs = 2000;
  Signal s;
  s.loud(200);
  fake->setSignal(s.pcm, 1);
  EXPECT_TRUE(recorder->Start(newSink(), -24, 5000));
  EXPECT_NE(recorder->mode(), kRecorderIdle);
  recorder->Stop();
}

TEST_F(RecorderTest, ALaterTakeNeverCutsAnEarlierOne) {
  // Take 1: three seconds of sound.
  Signal first;
  first.loud(3000);
  SinkRef target = newSink();
  record(first, -24, 216000000, target);
  ASSERT_EQ(sink->samples.size(), static_cast<size_t>(3000 * kMs));
  const std::vector<int32_t> kept = sink->samples;
  // Take 2 at its end hears only silence: it never records, and stopping cuts nothing.
  Signal quiet;
  quiet.silent(2000);
  fake->setSignal(quiet.pcm, 1);
  ASSERT_TRUE(recorder->Start(target, -24, 216000000));
  waitTaken(quiet);
  recorder->Stop();
  EXPECT_EQ(sink->samples, kept);
  // Take 3 from 1 s on: 200 ms of sound then silence; only its own trailing silence goes.
  target->seek(1000 * kMs);
  Signal third;
  third.loud(200).silent(1000);
  fake->setSignal(third.pcm, 1);
  ASSERT_TRUE(recorder->Start(target, -24, 216000000));
  EXPECT_EQ(recorder->takeStart(), 1000 * kMs);
  waitTaken(third);
  recorder->Stop();
  ASSERT_EQ(sink->samples.size(), static_cast<size_t>((1000 + 200 + 50) * kMs));
  EXPECT_TRUE(std::equal(kept.begin(), kept.begin() + 1000 * kMs, sink->samples.begin()));
}

TEST_F(RecorderTest, AnUnusableSinkIsRefused) {
  SinkRef placeholder;
  EXPECT_FALSE(recorder->Start(placeholder, -24, 5000));
  EXPECT_TRUE(fake->opens().empty());
  Recorder none(nullptr, &events);
  EXPECT_FALSE(none.Start(newSink(), -24, 5000));
}

// ---- takes ----

class RecordTakesTest : public tvtest::StoreTest {
 protected:
  void TearDown() override {
    recorder.reset();
    deliver();
    StoreTest::TearDown();
  }
  std::vector<int32_t> samples(const Sound& s) { return tvtest::samplesOf(s); }
  void take(RecordTakes& takes, int32_t at, const Signal& s, int8_t threshold = -24) {
    SinkRef sink = takes.begin(at);
    fake->setSignal(s.pcm, 1);
    ASSERT_TRUE(recorder->Start(sink, threshold, 216000000));
    sink.reset();
    const uint64_t buffers = s.pcm.size() / inputFramesFor(kRate);
    for (int i = 0; i < 5000 && recorder->buffersTaken() < buffers; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    recorder->Stop();
    ASSERT_TRUE(takes.end());
  }
  Events events;
  FakeWaveIn* fake = nullptr;
  std::unique_ptr<Recorder> recorder;
  void SetUp() override {
    StoreTest::SetUp();
    auto dev = std::make_unique<FakeWaveIn>();
    fake = dev.get();
    recorder = std::make_unique<Recorder>(std::move(dev), &events);
  }
};

TEST_F(RecordTakesTest, TakesReplaceWhatFollowsTheirStartAndEmptyTakesChangeNothing) {
  RecordTakes takes(kRate, 1);
  Signal a, b, c, silence;
  a.loud(1000);
  b.add(500, 20000, 300);
  c.add(300, 12000, 700);
  silence.silent(1000);
  take(takes, 0, a);
  ASSERT_EQ(takes.length(), 1000 * kMs);
  const auto first = samples(takes.sound());
  // Record at 600 ms: the first take up to there, then the new one.
  take(takes, 600 * kMs, b);
  EXPECT_EQ(takes.takeStart(), 600 * kMs);
  ASSERT_EQ(takes.length(), 1100 * kMs);
  auto now = samples(takes.sound());
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + 600 * kMs, now.begin()));
  // A take that heard nothing leaves everything, wherever it began.
  take(takes, 100 * kMs, silence);
  EXPECT_EQ(samples(takes.sound()), now);
  // Re-record from where the last take began (the empty one, at 100 ms).
  take(takes, takes.takeStart(), c);
  ASSERT_EQ(takes.length(), 400 * kMs);
  now = samples(takes.sound());
  EXPECT_TRUE(std::equal(first.begin(), first.begin() + 100 * kMs, now.begin()));
  // Restart from the beginning.
  take(takes, 0, c);
  EXPECT_EQ(takes.length(), 300 * kMs);
  Sound out;
  takes.takeSound(out);
  EXPECT_EQ(soundLength(out), 300 * kMs);
  EXPECT_EQ(out.sampleRate, kRate);
  EXPECT_EQ(takes.length(), 0);
}
