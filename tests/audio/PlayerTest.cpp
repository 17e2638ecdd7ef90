// The player on a device the test completes buffers of: what is heard, the listener's calls, the
// scrub pause, seeking, stopping, and the device's failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "FakeWaveOut.h"
#include "audio/Player.h"
#include "core/Notifier.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::FakeWaveOut;
using tvtest::VectorSource;

namespace {

struct Recorder : PlayerListener {
  std::vector<std::string> events;
  std::vector<int32_t> positions;
  std::vector<std::vector<uint8_t>> levels;
  void OnStarted(void*) override { events.push_back("started"); }
  void OnStopped(void*) override { events.push_back("stopped"); }
  void OnPaused(void*) override { events.push_back("paused"); }
  void OnPosition(int32_t ms, void*) override {
    events.push_back("position " + std::to_string(ms));
    positions.push_back(ms);
  }
  void OnLevels(const uint8_t* l, void*) override {
    events.push_back("levels");
    levels.emplace_back(l, l + 1 + l[0]);
  }
};

// 16-bit noise with both extremes, as the 16-bit values and on the internal scale.
struct Noise {
  std::vector<int16_t> pcm;
  std::vector<int32_t> internal;
};
Noise noise(int32_t frames, int channels, unsigned seed = 1) {
  Noise n;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> d(-32768, 32767);
  for (int64_t i = 0; i < int64_t{frames} * channels; ++i) {
    int v = d(rng);
    if (i % 97 == 5) v = -32768;
    if (i % 89 == 3) v = 32767;
    n.pcm.push_back(static_cast<int16_t>(v));
    n.internal.push_back(v * 16);
  }
  return n;
}

std::vector<int16_t> slice(const std::vector<int16_t>& v, int channels, int32_t from, int32_t to) {
  return std::vector<int16_t>(v.begin() + int64_t{from} * channels, v.begin() + int64_t{to} * channels);
}

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto dev = std::make_unique<FakeWaveOut>();
    fake = dev.get();
    player = std::make_unique<Player>(std::move(dev), &rec, nullptr);
  }
  void TearDown() override {
    player.reset();
    deliverPendingNotifications();
  }
  SourceRef source(int32_t rate, int channels, const std::vector<int32_t>& samples) {
    return SourceRef(new VectorSource(rate, channels, samples, 0x7FFF0));
  }
  // Waits until the device holds `n` queued buffers (the feeder runs on its own).
  bool waitQueued(size_t n, int ms = 5000) {
    for (int i = 0; i < ms / 2; ++i) {
      if (fake->queued() >= n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // Lets the done-watcher retire what was completed and the notifications arrive.
  void settle(int32_t expectedPosition, int ms = 5000) {
    for (int i = 0; i < ms / 2 && player->Position() != expectedPosition; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    deliverPendingNotifications();
  }
  // Completes buffers as they come until the player stops by itself.
  bool playToEnd(int ms = 20000) {
    for (int i = 0; i < ms; ++i) {
      fake->completeAll();
      deliverPendingNotifications();
      if (!player->IsActive()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  Recorder rec;
  FakeWaveOut* fake = nullptr;
  std::unique_ptr<Player> player;
};

}  // namespace

TEST_F(PlayerTest, PlaysTheWholeSourceExactlyThenStops) {
  for (int channels : {1, 2}) {
    rec = Recorder{};
    const Noise n = noise(10000, channels);  // 12 buffers of 800 frames and one of 400
    ASSERT_TRUE(player->Start(source(8000, channels, n.internal)));
    EXPECT_EQ(player->State(), kPlayerActive);
    EXPECT_EQ(player->BufferFrames(), 800);
    ASSERT_TRUE(playToEnd());
    const std::vector<int16_t> all = fake->heard();
    ASSERT_GE(all.size(), n.pcm.size());
    const std::vector<int16_t> heard(all.end() - static_cast<std::ptrdiff_t>(n.pcm.size()), all.end());
    EXPECT_EQ(heard, n.pcm);
    // Listener: started, position 0, then positions with levels, the end, stopped.
    ASSERT_GE(rec.events.size(), 4u);
    EXPECT_EQ(rec.events[0], "started");
    EXPECT_EQ(rec.events[1], "position 0");
    EXPECT_EQ(rec.events[rec.events.size() - 2], "position 1250");
    EXPECT_EQ(rec.events.back(), "stopped");
    for (size_t i = 1; i < rec.positions.size(); ++i) EXPECT_LE(rec.positions[i - 1], rec.positions[i]);
    for (const auto& l : rec.levels) EXPECT_EQ(l[0], channels);
    EXPECT_EQ(fake->prepared(), 0);
    EXPECT_FALSE(fake->isOpen());
  }
  // Buffer sizes: 100 ms each, the rest in the last one.
  const auto writes = fake->writes();
  ASSERT_EQ(writes.size(), 26u);
  EXPECT_EQ(writes[13].bytes, 800u * 2 * 2);
  EXPECT_EQ(writes.back().bytes, 400u * 2 * 2);
  for (const auto& w : writes) EXPECT_EQ(w.loops, 0u);
}

TEST_F(PlayerTest, OpensTheChosenDeviceWithTheSourceFormat) {
  const Noise n = noise(100, 2);
  ASSERT_TRUE(player->Start(source(44100, 2, n.internal), 0));
  player->Stop();
  ASSERT_TRUE(player->Start(source(22050, 2, n.internal), 3));
  const auto opens = fake->opens();
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].deviceId, -1);  // "SoundOutDevice" 0: the system's default device
  EXPECT_EQ(opens[0].rate, 44100);
  EXPECT_EQ(opens[0].channels, 2);
  EXPECT_FALSE(opens[0].mapped);
  EXPECT_EQ(opens[1].deviceId, 2);
  EXPECT_EQ(opens[1].rate, 22050);
  EXPECT_EQ(fake->prepared(), 64);
  EXPECT_EQ(fake->capacityBytes(63), 2208u * 2 * 2);  // 2205-frame buffers, slots of 4 × 552 frames
}

TEST_F(PlayerTest, RetriesWithFormatMappingThenFailsReleasingTheSource) {
  fake->refuseUnmapped = true;
  const Noise n = noise(100, 1);
  ASSERT_TRUE(player->Start(source(8000, 1, n.internal)));
  auto opens = fake->opens();
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_FALSE(opens[0].mapped);
  EXPECT_TRUE(opens[1].mapped);
  player->Stop();

  fake->refuseAll = true;
  SourceRef mine = source(8000, 1, n.internal);
  rec = Recorder{};
  EXPECT_FALSE(player->Start(mine));
  EXPECT_EQ(mine->refCount, 1u);  // nothing else holds it
  EXPECT_EQ(fake->opens().size(), 4u);
  EXPECT_FALSE(player->IsActive());
  EXPECT_TRUE(rec.events.empty());

  // An unusable source is refused before the device is asked, and released as well.
  fake->refuseAll = false;
  SourceRef bad = failedSource(kSourceCannotOpen);
  EXPECT_FALSE(player->Start(bad));
  EXPECT_EQ(bad->refCount, 1u);
  EXPECT_EQ(fake->opens().size(), 4u);
}

TEST_F(PlayerTest, KeepsAtMost64BuffersInFlightAndHearsTheEndBeforeStopping) {
  const Noise n = noise(800 * 100, 1);
  ASSERT_TRUE(player->Start(source(8000, 1, n.internal)));
  ASSERT_TRUE(waitQueued(64));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(fake->queued(), 64u);
  EXPECT_EQ(fake->writes().size(), 64u);
  // Each completed buffer moves the position heard by 100 ms.
  for (int k = 1; k <= 3; ++k) {
    ASSERT_TRUE(fake->completeNext());
    settle(800 * k);
    EXPECT_EQ(player->Position(), 800 * k);
  }
  EXPECT_EQ(rec.positions.back(), 300);
  // The last buffers are written, but the end waits until they have been heard.
  for (int i = 0; i < 100 && fake->writes().size() < 100; ++i) {
    fake->completeNext();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_TRUE(waitQueued(1));
  deliverPendingNotifications();
  EXPECT_TRUE(player->IsActive());
  ASSERT_TRUE(playToEnd());
  EXPECT_EQ(fake->heard(), n.pcm);
}

TEST_F(PlayerTest, ScrubPauseLoopsASnippetAndResumeLosesNothing) {
  const Noise n = noise(44100, 2);  // 4410-frame buffers: the snippet is 4 × 1103 = 4412 frames
  ASSERT_TRUE(player->Start(source(44100, 2, n.internal)));
  ASSERT_TRUE(waitQueued(10));
  ASSERT_TRUE(fake->completeNext());
  ASSERT_TRUE(fake->completeNext());
  settle(8820);
  rec = Recorder{};
  player->PauseScrub();
  EXPECT_EQ(player->State(), kPlayerActive | kPlayerScrub);
  EXPECT_TRUE(player->IsScrubPaused());
  ASSERT_TRUE(fake->looping());
  const std::vector<int16_t> quarter = slice(n.pcm, 2, 8820, 8820 + 1103);
  std::vector<int16_t> snippet;
  for (int k = 0; k < 4; ++k) snippet.insert(snippet.end(), quarter.begin(), quarter.end());
  EXPECT_EQ(fake->loopData(), snippet);
  EXPECT_EQ(fake->writes().back().loops, kSnippetLoops);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"paused", "position 200"}));
  // A second pause changes nothing.
  player->PauseScrub();
  EXPECT_EQ(rec.events.size(), 2u);

  rec = Recorder{};
  const size_t writesBefore = fake->writes().size();
  player->Resume();
  EXPECT_EQ(player->State(), kPlayerActive);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"started"}));
  ASSERT_TRUE(playToEnd());
  // What was heard before the pause and after it is the source itself, with nothing skipped.
  EXPECT_EQ(fake->heard(), n.pcm);
  const auto writes = fake->writes();
  for (size_t i = writesBefore; i < writes.size(); ++i) EXPECT_EQ(writes[i].loops, 0u) << i;
}

TEST_F(PlayerTest, SeekWhilePlayingAndWhilePaused) {
  const Noise n = noise(20000, 1);
  ASSERT_TRUE(player->Start(source(8000, 1, n.internal)));
  ASSERT_TRUE(waitQueued(5));
  rec = Recorder{};
  player->Seek(12000);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"position 1500"}));
  EXPECT_EQ(player->Position(), 12000);
  ASSERT_TRUE(waitQueued(3));
  ASSERT_TRUE(fake->completeNext());
  settle(12800);
  player->PauseScrub();
  player->Seek(4000);
  EXPECT_TRUE(player->IsScrubPaused());
  std::vector<int16_t> snippet;
  for (int k = 0; k < 4; ++k) {
    auto q = slice(n.pcm, 1, 4000, 4200);
    snippet.insert(snippet.end(), q.begin(), q.end());
  }
  EXPECT_EQ(fake->loopData(), snippet);
  const size_t heardBefore = fake->heard().size();
  player->Resume();
  ASSERT_TRUE(playToEnd());
  const auto heard = fake->heard();
  EXPECT_EQ(std::vector<int16_t>(heard.begin() + heardBefore, heard.end()), slice(n.pcm, 1, 4000, 20000));
  // Seek, pause and resume do nothing while stopped.
  rec = Recorder{};
  player->Seek(10);
  player->PauseScrub();
  player->Resume();
  player->Stop();
  EXPECT_TRUE(rec.events.empty());
}

TEST_F(PlayerTest, StopUnpreparesEveryHeaderRetryingWhileTheDeviceHoldsThem) {
  const Noise n = noise(20000, 1);
  ASSERT_TRUE(player->Start(source(8000, 1, n.internal)));
  ASSERT_TRUE(waitQueued(10));
  fake->stillPlayingAnswers = 3;
  rec = Recorder{};
  player->Stop();
  EXPECT_EQ(rec.events, (std::vector<std::string>{"stopped"}));
  EXPECT_EQ(fake->prepared(), 0);
  EXPECT_EQ(fake->resets(), 1);
  EXPECT_EQ(fake->closes(), 1);
  EXPECT_EQ(player->Position(), 0);
  // Notifications posted before the stop are ignored.
  deliverPendingNotifications();
  EXPECT_EQ(rec.events.size(), 1u);
}

TEST_F(PlayerTest, ClippedAudioSaturatesInsteadOfWrapping) {
  // Beyond full scale and declared within it, so no limiter stands in the way.
  std::vector<int32_t> s = {600000, -600000, 524287, -524297, 2000000000, -2000000000, 8, -9};
  ASSERT_TRUE(player->Start(source(8000, 1, s)));
  ASSERT_TRUE(playToEnd());
  EXPECT_EQ(fake->heard(), (std::vector<int16_t>{32767, -32768, 32767, -32768, 32767, -32768, 1, -1}));
}

TEST_F(PlayerTest, LevelsReachTheListenerPerChannel) {
  std::vector<int32_t> s;
  for (int f = 0; f < 1600; ++f) {
    s.push_back((f & 1) ? -524272 : 524272);  // a full-scale square
    s.push_back(0);
  }
  ASSERT_TRUE(player->Start(source(8000, 2, s)));
  ASSERT_TRUE(waitQueued(2));
  ASSERT_TRUE(fake->completeNext());
  settle(800);
  ASSERT_FALSE(rec.levels.empty());
  EXPECT_EQ(rec.levels[0], (std::vector<uint8_t>{2, 15, static_cast<uint8_t>(-127)}));
}

TEST_F(PlayerTest, VolumeStepsGoToTheDeviceAndComeBackFromIt) {
  // Step → what the device is given, both channels alike: step × 1424 + 51264, muted at −36 and
  // below, full above 10.
  const struct {
    int32_t step;
    uint32_t device;
  } steps[] = {{-30, 0x21602160u}, {0, 0xC840C840u}, {10, 0xFFE0FFE0u}, {11, 0xFFFFFFFFu}, {-35, 0x05900590u},
               {-36, 0u},          {-100, 0u}};
  for (const auto& c : steps) {
    player->SetVolumeStep(c.step);
    EXPECT_EQ(fake->volume(), c.device) << c.step;
  }
  // Read back from the device as it stands (set there, not through the player): the left word
  // / 1424 − 36.
  const struct {
    uint32_t device;
    int32_t step;
  } back[] = {{0x21602160u, -30}, {0x12345678u, -21}, {0xFFFF0000u, -36}, {0x0000FFFFu, 10}, {0u, -36}};
  for (const auto& c : back) {
    ASSERT_TRUE(fake->setVolume(c.device));
    EXPECT_EQ(player->DeviceVolume(), c.device);
    EXPECT_EQ(player->VolumeStep(), c.step) << std::hex << c.device;
  }
  player->SetDeviceVolume(0x12345678);
  EXPECT_EQ(fake->volume(), 0x12345678u) << "the raw volume reaches the device";
}

TEST_F(PlayerTest, ClockedDevicePlaysInOrder) {
  const Noise n = noise(8000 * 3, 2, 9);
  fake->startClock(20.0);
  ASSERT_TRUE(player->Start(source(8000, 2, n.internal)));
  for (int i = 0; i < 10000 && player->IsActive(); ++i) {
    deliverPendingNotifications();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  fake->stopClock();
  EXPECT_FALSE(player->IsActive());
  EXPECT_EQ(fake->heard(), n.pcm);
  EXPECT_EQ(rec.positions.back(), 3000);
}

namespace {

// A source whose read blocks until the test lets it go: a feeder that does not stop in time.
class BlockingSource : public SampleSource {
 public:
  BlockingSource() : SampleSource(8000, 1, 0x7FFF0) {}
  void read(int32_t* buffer, int32_t count) override {
    std::unique_lock<std::mutex> g(m);
    entered = true;
    cv.notify_all();
    cv.wait_for(g, std::chrono::seconds(30), [&] { return released; });
    for (int32_t i = 0; i < count; ++i) buffer[i] = 1600;
    pos += count;
  }
  int32_t position() override { return pos; }
  int32_t length() override { return 1 << 30; }
  void seek(int32_t f) override { pos = f; }
  std::mutex m;
  std::condition_variable cv;
  bool entered = false, released = false;
  int32_t pos = 0;
};

}  // namespace

TEST_F(PlayerTest, AFeederLeftBehindKeepsItsBuffersAndSource) {
  auto* blocking = new BlockingSource;
  SourceRef ref(blocking);
  ASSERT_TRUE(player->Start(ref));
  ref.reset();
  {
    std::unique_lock<std::mutex> g(blocking->m);
    ASSERT_TRUE(blocking->cv.wait_for(g, std::chrono::seconds(10), [&] { return blocking->entered; }));
  }
  player->Stop();  // gives up on the feeder after 5 s
  EXPECT_FALSE(player->IsActive());
  // The feeder goes on: it converts into its buffer and reads its source, which must both still
  // exist (the sanitizer build reports any use after free here).
  {
    std::lock_guard<std::mutex> g(blocking->m);
    blocking->released = true;
  }
  blocking->cv.notify_all();
  // The feeder left behind finishes its read into its own buffers (the source counts the frames
  // it delivered), and nothing of it reaches the stopped device.
  const size_t heardAtStop = fake->heard().size(), queuedAtStop = fake->queued();
  for (int i = 0; i < 5000; ++i) {
    {
      std::lock_guard<std::mutex> g(blocking->m);
      if (blocking->pos > 0) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  {
    std::lock_guard<std::mutex> g(blocking->m);
    EXPECT_GT(blocking->pos, 0) << "the feeder never went on with its source";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(fake->queued(), queuedAtStop);
  fake->completeAll();
  EXPECT_EQ(fake->heard().size(), heardAtStop) << "audio of the abandoned feeder was played";
  EXPECT_FALSE(player->IsActive());
  // The player can start again at once with another sound, and plays it whole.
  const Noise n = noise(1600, 1, 4);
  ASSERT_TRUE(player->Start(source(8000, 1, n.internal)));
  ASSERT_TRUE(playToEnd());
  const std::vector<int16_t> all = fake->heard();
  ASSERT_GE(all.size(), heardAtStop + n.pcm.size());
  EXPECT_EQ(std::vector<int16_t>(all.end() - static_cast<std::ptrdiff_t>(n.pcm.size()), all.end()), n.pcm);
}

namespace {

// Noise that the feeder may read freely `freeReads` times; the read after that waits until the
// test opens the gate (a feeder held up, as by a loaded machine).
class GatedSource : public VectorSource {
 public:
  GatedSource(const std::vector<int32_t>& samples, int freeReads)
      : VectorSource(8000, 1, samples, 0x7FFF0), freeReads_(freeReads) {}
  void read(int32_t* buffer, int32_t count) override {
    {
      std::unique_lock<std::mutex> g(m_);
      if (reads_++ == freeReads_) {
        waiting_ = true;
        cv_.notify_all();
        cv_.wait_for(g, std::chrono::seconds(30), [&] { return open_; });
      }
    }
    VectorSource::read(buffer, count);
  }
  bool waitHeld() {
    std::unique_lock<std::mutex> g(m_);
    return cv_.wait_for(g, std::chrono::seconds(10), [&] { return waiting_; });
  }
  void open() {
    {
      std::lock_guard<std::mutex> g(m_);
      open_ = true;
    }
    cv_.notify_all();
  }

 private:
  std::mutex m_;
  std::condition_variable cv_;
  int reads_ = 0;
  const int freeReads_;
  bool waiting_ = false, open_ = false;
};

}  // namespace

// The player counts the times the device had played everything written before the next buffer
// came: never while the device always had a buffer more, once when the feeder was held up until
// the device had played all it had. Either way every sample is heard once, in order.
TEST_F(PlayerTest, CountsTheTimesTheDeviceRanDryBeforeTheNextBuffer) {
  constexpr int32_t kBuffer = 800;  // 100 ms at 8000 Hz
  struct Case {
    const char* name;
    int32_t buffers;
    int freeReads;  // reads before the feeder is held (-1: never)
    int32_t dryRuns;
  } cases[] = {
      {"every buffer written before the first is heard", 20, -1, 0},
      {"more than the ring holds, one buffer heard at a time", kPlayerSlots + 10, -1, 0},
      {"the feeder held until the device played all it had", 20, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec = Recorder{};
    const size_t heardBefore = fake->heard().size();
    const Noise n = noise(c.buffers * kBuffer, 1, 7);
    auto* gated = new GatedSource(n.internal, c.freeReads);
    ASSERT_TRUE(player->Start(SourceRef(gated)));
    if (c.freeReads >= 0) {
      ASSERT_TRUE(gated->waitHeld());
      ASSERT_EQ(fake->completeAll(), c.freeReads);  // the device plays all it was given
      settle(c.freeReads * kBuffer);                // and the player has seen it
      gated->open();
    }
    // One buffer at a time, each only once the ring is as full as the sound allows: the device
    // never runs out while the feeder keeps up.
    for (int32_t done = 0; done < c.buffers; ++done) {
      const size_t expected = static_cast<size_t>(std::min<int32_t>(kPlayerSlots, c.buffers - done));
      if (c.freeReads < 0 || done >= c.freeReads) ASSERT_TRUE(waitQueued(expected)) << "buffer " << done;
      if (c.freeReads >= 0 && done < c.freeReads) continue;  // heard already
      ASSERT_TRUE(fake->completeNext());
    }
    ASSERT_TRUE(playToEnd());
    EXPECT_EQ(player->DryRuns(), c.dryRuns);  // still there after the end, until the next Start
    const std::vector<int16_t> all = fake->heard();
    EXPECT_EQ(std::vector<int16_t>(all.begin() + static_cast<std::ptrdiff_t>(heardBefore), all.end()), n.pcm);
  }
}
