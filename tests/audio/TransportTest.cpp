// The transport over documents in the block store: what Play, Space, the go-to commands and the
// winding keys make the player do, and what the frame is told.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "FakeWaveOut.h"
#include "audio/SkipPlayer.h"
#include "audio/Transport.h"
#include "core/Notifier.h"
#include "settings/Settings.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::FakeWaveOut;

namespace {

struct Host : TransportHost {
  DocumentRef doc;
  std::vector<int32_t> positions;
  std::vector<int32_t> moves;
  int failures = 0;
  std::vector<bool> states;
  std::vector<std::vector<uint8_t>> levels;
  DocumentRef activeDocument() override { return doc; }
  void positionChanged(const DocumentRef&, int32_t s) override { positions.push_back(s); }
  void moveTo(int32_t s) override {
    moves.push_back(s);
    doc->cursor = s;
  }
  void playFailed() override { ++failures; }
  void playerStateChanged(bool active) override { states.push_back(active); }
  void showLevels(const uint8_t* l) override { levels.emplace_back(l, l + 1 + l[0]); }
};

class TransportTest : public tvtest::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    setSettingsStore(&settings);
    auto dev = std::make_unique<FakeWaveOut>();
    fake = dev.get();
    transport = std::make_unique<Transport>(host, std::move(dev));
  }
  void TearDown() override {
    transport.reset();
    deliverPendingNotifications();
    host.doc.reset();
    setSettingsStore(nullptr);
    StoreTest::TearDown();
  }
  // A document of 16-bit noise at `rate`.
  void makeDocument(int32_t rate, int32_t frames, int channels = 1) {
    pcm.clear();
    std::vector<int32_t> s;
    uint32_t x = 99;
    for (int64_t i = 0; i < int64_t{frames} * channels; ++i) {
      x = x * 1103515245u + 12345u;
      // Down to -32767: the copy loop's limiter still treats -32768 × 16 as beyond its ceiling.
      int16_t v = static_cast<int16_t>(x >> 16);
      if (v == -32768) v = -32767;
      pcm.push_back(v);
      s.push_back(v * 16);
    }
    host.doc = DocumentRef::create();
    host.doc->sound = tvtest::soundFrom(rate, channels, s);
  }
  std::vector<int16_t> pcmRange(int32_t from, int32_t to) { return {pcm.begin() + from, pcm.begin() + to}; }
  bool playToEnd(int ms = 20000) {
    for (int i = 0; i < ms; ++i) {
      fake->completeAll();
      deliverPendingNotifications();
      if (!transport->player().IsActive()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Completes `n` buffers one after the other and lets their notifications arrive.
  void hear(int n) {
    for (int k = 0; k < n; ++k) {
      for (int i = 0; i < 5000 && !fake->completeNext(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    deliverPendingNotifications();
  }

  MemorySettings settings;
  Host host;
  FakeWaveOut* fake = nullptr;
  std::unique_ptr<Transport> transport;
  std::vector<int16_t> pcm;
};

}  // namespace

TEST_F(TransportTest, PlaysFromTheCursorAndTheSelectionOnlyThenStops) {
  makeDocument(8000, 20000);
  host.doc->cursor = 3000;
  transport->Play();
  ASSERT_TRUE(playToEnd());
  EXPECT_EQ(fake->heard(), pcmRange(3000, 20000));
  EXPECT_EQ(host.doc->cursor, 20000);
  EXPECT_EQ(host.positions.back(), 20000);
  EXPECT_EQ(host.states, (std::vector<bool>{true, false}));
  EXPECT_EQ(host.levels.back(), (std::vector<uint8_t>{1, static_cast<uint8_t>(-127)}));

  host.doc->selectionStart = 4000;
  host.doc->selectionEnd = 12000;
  host.doc->cursor = 4000;
  const size_t before = fake->heard().size();
  transport->Play();
  ASSERT_TRUE(playToEnd());
  const auto heard = fake->heard();
  EXPECT_EQ(std::vector<int16_t>(heard.begin() + before, heard.end()), pcmRange(4000, 12000));
  EXPECT_EQ(host.doc->selectionStart, 4000);  // a selection stays; only the cursor moves
  EXPECT_EQ(host.doc->selectionEnd, 12000);
  EXPECT_EQ(host.doc->cursor, 12000);
}

TEST_F(TransportTest, WithTheCursorAtOrPastTheSelectionsEndPlayPlaysTheSelectionFromItsStart) {
  // After a drag from left to right the cursor stands at the selection's end; after the selection
  // has played it stands there too. A cursor inside or before the selection plays from the cursor.
  struct Case {
    int32_t start, end, cursor;
    int32_t heardFrom, heardTo;
  };
  const Case cases[] = {
      {1000, 2000, 2000, 1000, 2000},    // just dragged from left to right
      {1000, 2000, 5000, 1000, 2000},    // cursor moved on past the selection
      {15000, 20000, 20000, 15000, 20000},  // a selection up to the end of the sound
      {1000, 2000, 1500, 1500, 2000},    // inside: from the cursor
      {1000, 2000, 300, 300, 2000},      // before: from the cursor up to the selection's end
  };
  makeDocument(8000, 20000);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " cursor " << c.cursor);
    host.doc->selectionStart = c.start;
    host.doc->selectionEnd = c.end;
    host.doc->cursor = c.cursor;
    const size_t before = fake->heard().size();
    transport->Play();
    ASSERT_TRUE(playToEnd(5000));
    const auto heard = fake->heard();
    EXPECT_EQ(std::vector<int16_t>(heard.begin() + before, heard.end()), pcmRange(c.heardFrom, c.heardTo));
    EXPECT_EQ(host.doc->selectionStart, c.start);
    EXPECT_EQ(host.doc->selectionEnd, c.end);
    EXPECT_EQ(host.doc->cursor, c.end);
  }
  EXPECT_EQ(host.failures, 0);

  // A second Play after the selection has played plays it again.
  host.doc->selectionStart = 4000;
  host.doc->selectionEnd = 6000;
  host.doc->cursor = 4000;
  for (int turn = 0; turn < 2; ++turn) {
    const size_t before = fake->heard().size();
    transport->Play();
    ASSERT_TRUE(playToEnd(5000));
    const auto heard = fake->heard();
    EXPECT_EQ(std::vector<int16_t>(heard.begin() + before, heard.end()), pcmRange(4000, 6000)) << "turn " << turn;
  }
}

TEST_F(TransportTest, AFailingDeviceIsReported) {
  makeDocument(8000, 100);
  fake->refuseAll = true;
  transport->Play();
  EXPECT_EQ(host.failures, 1);
  EXPECT_EQ(fake->opens().size(), 2u);
  EXPECT_FALSE(transport->player().IsActive());
}

TEST_F(TransportTest, AFailingDeviceIsReportedOnceForAutomaticPlaybackAndOnEveryPlayOfTheUser) {
  makeDocument(8000, 100);
  fake->refuseAll = true;
  WriteUserBool("Settings", "PlayWhenOpen", true);
  WriteUserBool("Settings", "AutoPlaybackAfterEffects", true);
  // Each step: what runs, and the reports counted after it.
  struct Step {
    const char* what;
    int failures;
  };
  const Step steps[] = {
      {"open", 1},  {"open", 1}, {"effect", 1}, {"automatic", 1},  // told once, then quiet
      {"play", 2},  {"play", 3},                                     // the user's Play always tells
      {"effect", 4}, {"open", 4}, {"automatic", 4},                 // once more after the user's Play
      {"speed", 5}, {"open", 6},
  };
  for (const Step& s : steps) {
    const std::string what = s.what;
    if (what == "open") transport->PlayAfterOpen();
    if (what == "effect") transport->PlayAfterEffect();
    if (what == "automatic") transport->Play(PlayCause::Automatic);
    if (what == "play") transport->Play();
    if (what == "speed") transport->PlayAtSpeed(1);
    EXPECT_EQ(host.failures, s.failures) << "after " << what;
    EXPECT_FALSE(transport->player().IsActive());
  }
}

TEST_F(TransportTest, SeekToMovesThePlayingOrPausedPlayerOfThatDocumentOnly) {
  makeDocument(8000, 40000);
  host.doc->cursor = 1000;
  EXPECT_FALSE(transport->SeekTo(host.doc.get(), 5000));  // stopped: nothing to move
  transport->Play();
  hear(1);
  ASSERT_TRUE(transport->SeekTo(host.doc.get(), 24000));
  EXPECT_EQ(transport->player().Position(), 24000);
  EXPECT_EQ(host.doc->cursor, 24000);
  const size_t before = fake->heard().size();
  ASSERT_TRUE(playToEnd());
  const auto heard = fake->heard();
  EXPECT_EQ(std::vector<int16_t>(heard.begin() + before, heard.end()), pcmRange(24000, 40000));

  DocumentRef other = DocumentRef::create();
  other->sound = host.doc->sound;
  host.doc->cursor = 2000;
  transport->Space();  // scrub-paused at 2000
  EXPECT_FALSE(transport->SeekTo(other.get(), 100));
  EXPECT_EQ(transport->player().Position(), 2000);
  ASSERT_TRUE(transport->SeekTo(host.doc.get(), 30000));
  EXPECT_TRUE(transport->player().IsScrubPaused());
  std::vector<int16_t> snippet;
  for (int k = 0; k < 4; ++k) {
    auto q = pcmRange(30000, 30200);
    snippet.insert(snippet.end(), q.begin(), q.end());
  }
  EXPECT_EQ(fake->loopData(), snippet);  // the snippet loops at the new place
  EXPECT_TRUE(transport->SeekTo(host.doc.get(), 90000));  // beyond the end: the end
  EXPECT_EQ(transport->player().Position(), 40000);
}

TEST_F(TransportTest, SpeedsAreStoredAndChangeTheLength) {
  makeDocument(8000, 8000);
  transport->PlayAtSpeed(0);
  EXPECT_EQ(ReadUserInt("Settings", "PlaySpeed", 1), 0);
  ASSERT_TRUE(playToEnd());
  EXPECT_NEAR(static_cast<double>(fake->heard().size()), 16000, 2);
  EXPECT_EQ(host.doc->cursor, 8000);  // positions map back onto the document
  host.doc->cursor = 0;
  const size_t before = fake->heard().size();
  transport->PlayAtSpeed(2);
  ASSERT_TRUE(playToEnd());
  EXPECT_NEAR(static_cast<double>(fake->heard().size() - before), 5333, 2);
  transport->PlayAtSpeed(1);
  EXPECT_EQ(ReadUserInt("Settings", "PlaySpeed", 0), 1);
}

TEST_F(TransportTest, LoopRepeatsTheSelectionOrTheWholeSound) {
  makeDocument(8000, 20000);
  EXPECT_TRUE(transport->ToggleLoop());
  EXPECT_TRUE(ReadUserBool("Settings", "PlayRepeat", false));
  host.doc->selectionStart = 1000;
  host.doc->selectionEnd = 1500;
  host.doc->cursor = 1000;
  transport->Play();
  hear(4);  // 3200 frames: six turns and a bit
  std::vector<int16_t> want;
  while (want.size() < 3200) {
    auto turn = pcmRange(1000, 1500);
    want.insert(want.end(), turn.begin(), turn.end());
  }
  want.resize(3200);
  EXPECT_EQ(fake->heard(), want);
  EXPECT_EQ(host.doc->cursor, 1000 + 3200 % 500);
  EXPECT_TRUE(transport->player().IsActive());
  transport->Stop();

  // An empty document with the loop on ends at once.
  host.doc = DocumentRef::create();
  transport->Play();
  ASSERT_TRUE(playToEnd(2000));
  EXPECT_FALSE(transport->ToggleLoop());
}

TEST_F(TransportTest, SpacePausesAtTheCursorAndPlaysOnFromThere) {
  makeDocument(8000, 16000);
  host.doc->cursor = 6000;
  transport->Space();
  Player& p = transport->player();
  EXPECT_TRUE(p.IsScrubPaused());
  std::vector<int16_t> snippet;
  for (int k = 0; k < 4; ++k) {
    auto q = pcmRange(6000, 6200);  // 25 ms at 8000 Hz
    snippet.insert(snippet.end(), q.begin(), q.end());
  }
  EXPECT_EQ(fake->loopData(), snippet);
  EXPECT_TRUE(fake->heard().empty());
  transport->Space();
  EXPECT_FALSE(p.IsScrubPaused());
  hear(2);
  transport->Space();  // playing: pause where it was heard
  EXPECT_TRUE(p.IsScrubPaused());
  EXPECT_EQ(host.doc->cursor, 7600);
  transport->Space();
  ASSERT_TRUE(playToEnd());
  EXPECT_EQ(fake->heard(), pcmRange(6000, 16000));
}

TEST_F(TransportTest, GoToStartAndEnd) {
  makeDocument(8000, 20000);
  host.doc->cursor = 5000;
  transport->GoEnd();
  transport->GoStart();
  EXPECT_EQ(host.moves, (std::vector<int32_t>{20000, 0}));
  transport->Play();
  transport->GoEnd();  // playing: the last second
  EXPECT_EQ(transport->player().Position(), 12000);
  transport->GoStart();
  EXPECT_EQ(transport->player().Position(), 0);
  transport->player().PauseScrub();
  transport->GoEnd();  // scrub-paused: the very end
  EXPECT_EQ(transport->player().Position(), 20000);
  EXPECT_TRUE(transport->player().IsScrubPaused());
  EXPECT_EQ(host.moves.size(), 2u);
}

TEST_F(TransportTest, WindingForwardFromStoppedStopsAtTheNewPlace) {
  makeDocument(8000, 80000);
  host.doc->cursor = 10000;
  transport->WindPress(WindDirection::Forward);
  EXPECT_EQ(transport->winding(), WindDirection::Forward);
  EXPECT_TRUE(transport->player().IsActive());
  EXPECT_EQ(host.doc->cursor, 10000 + 1600);  // a fifth of a second on, until something is heard
  transport->WindPress(WindDirection::Forward);  // held: ignored
  hear(10);
  // Ten buffers heard: ten grains of 88 frames make a buffer, each jumping at least 0.5 × 88.
  const int32_t there = host.doc->cursor;
  EXPECT_GE(there, 11600 + 10 * 9 * 44);
  EXPECT_LE(there, 11600 + 10 * 10 * 88);  // not where the feeder reads ahead
  transport->WindRelease(WindDirection::Forward);
  EXPECT_EQ(transport->winding(), WindDirection::None);
  EXPECT_FALSE(transport->player().IsActive());
  EXPECT_GE(host.doc->cursor, there);
}

TEST_F(TransportTest, WindingFromPlayingPlaysOnAndFromThePauseWindsFinely) {
  makeDocument(8000, 80000);
  host.doc->cursor = 40000;
  transport->Play();
  hear(2);
  transport->WindPress(WindDirection::Rewind);
  EXPECT_EQ(host.doc->cursor, 40000 + 1600 - 1600);
  transport->WindRelease(WindDirection::Rewind);
  EXPECT_TRUE(transport->player().IsActive());
  EXPECT_FALSE(transport->player().IsScrubPaused());
  EXPECT_EQ(transport->player().Position(), host.doc->cursor);

  transport->player().PauseScrub();
  const int32_t at = host.doc->cursor;
  transport->WindPress(WindDirection::Forward);
  EXPECT_EQ(host.doc->cursor, at + 800);  // fine: a tenth of a second
  // Rewind pressed during a forward wind ends the forward wind first.
  transport->WindPress(WindDirection::Rewind);
  EXPECT_EQ(transport->winding(), WindDirection::Rewind);
  transport->WindRelease(WindDirection::Rewind);
  EXPECT_TRUE(transport->player().IsScrubPaused());
}

TEST_F(TransportTest, WindingWithReducedVolumeRestoresTheExactVolume) {
  makeDocument(8000, 80000);
  WriteUserBool("Settings", "ReduceVolWhenRewind", true);
  // A volume no step maps to, and one low enough that eight steps down would clamp.
  for (uint32_t volume : {0x12345678u, deviceVolumeForStep(-30)}) {
    transport->player().SetDeviceVolume(volume);
    transport->WindPress(WindDirection::Rewind);
    EXPECT_EQ(transport->player().VolumeStep(), std::max(stepForDeviceVolume(volume) - 8, -36));
    transport->WindRelease(WindDirection::Rewind);
    EXPECT_EQ(transport->player().DeviceVolume(), volume);
  }
}

TEST_F(TransportTest, ClosingThePlayedDocumentStopsThePlayer) {
  makeDocument(8000, 80000);
  transport->Play();
  transport->ForgetDocument(host.doc.get());
  EXPECT_FALSE(transport->player().IsActive());
  EXPECT_FALSE(transport->playingDocument());
}

TEST_F(TransportTest, PlayAfterOpenAndAfterEffectsFollowTheirSettings) {
  makeDocument(8000, 8000);
  WriteUserBool("Settings", "PlayWhenOpen", false);
  WriteUserBool("Settings", "AutoPlaybackAfterEffects", false);
  transport->PlayAfterOpen();
  transport->PlayAfterEffect();
  EXPECT_FALSE(transport->player().IsActive());
  WriteUserBool("Settings", "PlayWhenOpen", true);
  transport->PlayAfterOpen();
  EXPECT_TRUE(transport->player().IsActive());
  transport->Stop();
  WriteUserBool("Settings", "AutoPlaybackAfterEffects", true);
  transport->PlayAfterEffect();
  EXPECT_TRUE(transport->player().IsActive());
}

TEST_F(TransportTest, WindingWithShiftSelectsFromThePivotToWhereTheWindGot) {
  makeDocument(8000, 80000);
  struct PivotHost : Host {
    std::optional<int32_t> pivot;
    std::optional<int32_t> selectionPivot() override { return pivot; }
  };
  // The fixture's transport talks to `host`; this one to a host with a pivot.
  PivotHost pivotHost;
  pivotHost.doc = host.doc;
  auto dev = std::make_unique<FakeWaveOut>();
  FakeWaveOut* own = dev.get();
  Transport t(pivotHost, std::move(dev));
  struct Case {
    WindDirection direction;
    int32_t cursor, pivot;
  };
  const Case cases[] = {
      {WindDirection::Forward, 30000, 30000},  // Shift+Right from the pivot: [pivot, reached)
      {WindDirection::Rewind, 30000, 30000},   // Shift+Left: [reached, pivot)
      {WindDirection::Forward, 30000, 50000},  // forward but still short of a pivot further on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.cursor << " pivot " << c.pivot);
    host.doc->selectionStart = host.doc->selectionEnd = host.doc->cursor = c.cursor;
    pivotHost.pivot = c.pivot;
    t.WindPress(c.direction);
    const int32_t first = host.doc->cursor;
    EXPECT_EQ(first, c.cursor + static_cast<int>(c.direction) * 1600);
    EXPECT_EQ(host.doc->selectionStart, std::min(first, c.pivot));
    EXPECT_EQ(host.doc->selectionEnd, std::max(first, c.pivot));
    for (int k = 0; k < 5; ++k) {
      for (int i = 0; i < 5000 && !own->completeNext(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    deliverPendingNotifications();
    t.WindRelease(c.direction);
    const int32_t reached = host.doc->cursor;
    EXPECT_NE(reached, first);  // the wind moved on while held
    EXPECT_EQ(host.doc->selectionStart, std::min(reached, c.pivot));
    EXPECT_EQ(host.doc->selectionEnd, std::max(reached, c.pivot));
  }
  // Without a pivot (Shift not held) the wind moves the cursor and the selection collapses there.
  host.doc->selectionStart = 1000;
  host.doc->selectionEnd = 2000;
  host.doc->cursor = 30000;
  pivotHost.pivot.reset();
  t.WindPress(WindDirection::Forward);
  t.WindRelease(WindDirection::Forward);
  EXPECT_GE(host.doc->cursor, 31600);
  EXPECT_EQ(host.doc->selectionStart, host.doc->cursor);
  EXPECT_EQ(host.doc->selectionEnd, host.doc->cursor);
}
