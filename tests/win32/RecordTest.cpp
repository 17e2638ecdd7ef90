// The recorder through WINMM under Wine, fed by the test sound server: a 1 kHz tone after a
// second of silence, recorded with automatic start and trim.
#include <windows.h>

#include <gtest/gtest.h>

#include "support/Ci.h"
#include "SoundInput.h"
#include "audio/RecordTakes.h"
#include "audio/Recorder.h"
#include "support/TestSupport.h"

using namespace tv;
using namespace tvtest;

namespace {

void pump(DWORD ms) {
  const DWORD until = GetTickCount() + ms;
  do {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(5);
  } while (static_cast<LONG>(GetTickCount() - until) < 0);
}

struct Quiet : RecorderListener {
  int started = 0, stopped = 0;
  void OnRecordStarted(int32_t) override { ++started; }
  void OnRecordStopped() override { ++stopped; }
  void OnRecordPosition(int32_t, int) override {}
  void OnRecordLevels(const uint8_t*) override {}
};

class WinMmRecordTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    device = feedDevice();
    if (device < 0) {
      if (tvtest::underCi()) FAIL() << "no sound server input: TV_SOUND_INPUT names no output device";
      GTEST_SKIP() << "no sound server input (scripts/sound-server.sh)";
    }
  }
  int device = -1;
};

}  // namespace

TEST_F(WinMmRecordTest, AToneAfterSilenceIsRecordedFromItsOnsetWithItsFrequencyAndLevel) {
  ASSERT_FALSE(waveInDeviceNames().empty());
  RecordTakes takes(kFeedRate, 1);
  Quiet listener;
  Recorder recorder(createSystemWaveIn(), &listener);
  SinkRef sink = takes.begin(0);
  ASSERT_TRUE(recorder.Start(sink, -24, 216000000));
  sink.reset();
  EXPECT_EQ(listener.started, 1);
  pump(1200);  // under Wine the first input buffer comes after about a second
  InputFeed feed(device, feedSignal());
  feed.start();
  pump(4000 + 1500);  // the signal, and the second the input runs behind
  ASSERT_TRUE(feed.join());
  recorder.Stop();
  ASSERT_TRUE(takes.end());
  EXPECT_EQ(listener.stopped, 1);

  std::vector<int16_t> take;
  for (int32_t v : samplesOf(takes.sound())) take.push_back(static_cast<int16_t>(v / 16));
  ASSERT_GT(take.size(), static_cast<size_t>(kToneFrames));
  const ToneMeasure m = measureTone(take);
  // The silence before the tone is gone but for the pre-roll: 50 ms before the buffer in which the
  // tone begins when it begins in the buffer's first half, else nothing; so 50 to 100 ms.
  const double leadMs = m.onset * 1000.0 / kFeedRate;
  EXPECT_GE(leadMs, 49.0);
  EXPECT_LE(leadMs, 101.0);
  // The tone came whole: a lost 100 ms buffer would take 100 cycles (a few are left out where
  // the server inserted silence).
  EXPECT_GE(m.cycles, kToneHz * 2 * 99 / 100) << "cycles of the tone are missing";
  EXPECT_LE(m.cycles, kToneHz * 2);
  EXPECT_NEAR(m.frequency, kToneHz, kToneHz * 0.001);
  EXPECT_NEAR(m.levelDb, expectedToneDb(), 0.5);
  // After the tone, at most the rest of its last buffer and the 50 ms kept.
  const double tailMs = (static_cast<double>(take.size()) - m.end) * 1000.0 / kFeedRate;
  EXPECT_GE(tailMs, 49.0);
  EXPECT_LE(tailMs, 151.0);
}

TEST_F(WinMmRecordTest, ADeviceThatCannotBeOpenedIsAFailureAndRecordsNothing) {
  RecordTakes takes(kFeedRate, 1);
  Quiet listener;
  Recorder recorder(createSystemWaveIn(), &listener);
  recorder.setDevice(60);  // no such device
  SinkRef sink = takes.begin(0);
  EXPECT_FALSE(recorder.Start(sink, -24, 5000));
  sink.reset();
  EXPECT_FALSE(recorder.active());
  EXPECT_TRUE(takes.end());
  EXPECT_EQ(takes.length(), 0);
  EXPECT_EQ(listener.started, 0);
}
