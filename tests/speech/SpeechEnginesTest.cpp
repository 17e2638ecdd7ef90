// The voice list, the preselected entry and the progress arithmetic of the speech engines.
#include <gtest/gtest.h>

#include <cstdio>

#include "speech/SpeechEngines.h"

using namespace tv;

TEST(SpeechVoiceList, SapiFiveVoicesThenSapiFourEnginesWithTheirOwnNumbers) {
  struct Case {
    std::vector<std::string> sapi5, sapi4;
    std::vector<std::string> names;
    std::vector<SpeechApi> apis;
    std::vector<int> numbers;
  };
  const Case cases[] = {
      {{"Anna", "Marc"}, {"Orateur"}, {"Anna", "Marc", "Orateur (SAPI4)"},
       {SpeechApi::Sapi5, SpeechApi::Sapi5, SpeechApi::Sapi4}, {0, 1, 0}},
      {{}, {"Orateur"}, {"Orateur (SAPI4)"}, {SpeechApi::Sapi4}, {0}},
      {{"Anna"}, {}, {"Anna"}, {SpeechApi::Sapi5}, {0}},
      {{"Anna", "Marc"}, {}, {"Anna", "Marc"}, {SpeechApi::Sapi5, SpeechApi::Sapi5}, {0, 1}},
      {{"A"}, {"B", "C"}, {"A", "B (SAPI4)", "C (SAPI4)"}, {SpeechApi::Sapi5, SpeechApi::Sapi4, SpeechApi::Sapi4}, {0, 0, 1}},
      {{}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const std::vector<VoiceEntry> list = composeVoiceList(c.sapi5, c.sapi4);
    std::vector<std::string> names;
    std::vector<SpeechApi> apis;
    std::vector<int> numbers;
    for (const VoiceEntry& e : list) {
      names.push_back(e.name);
      apis.push_back(e.api);
      numbers.push_back(e.number);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(apis, c.apis);
    EXPECT_EQ(numbers, c.numbers);
  }
}

TEST(SpeechVoiceList, StoredIndexIsKeptWithinTheList) {
  struct Case {
    int32_t stored;
    size_t count;
    int expected;
  };
  const Case cases[] = {{0, 3, 0}, {2, 3, 2}, {3, 3, 2}, {250, 3, 2}, {-1, 3, 0}, {INT32_MIN, 3, 0},
                        {INT32_MAX, 1, 0}, {0, 0, -1}, {5, 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(clampVoiceIndex(c.stored, c.count), c.expected) << c.stored << " of " << c.count;
}

TEST(SpeechProgress, WordPositionOverTextLengthStaysWithinZeroAndOne) {
  struct Case {
    uint64_t position;
    size_t length;
    double expected;
  };
  const Case cases[] = {{0, 10, 0.0}, {5, 10, 0.5}, {10, 10, 1.0}, {40, 10, 1.0}, {0, 0, 0.0}, {7, 0, 0.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(wordProgress(c.position, c.length), c.expected) << c.position << "/" << c.length;
}

TEST(SpeechProgress, CreepingBarRisesWithinZeroAndOneForEveryTextLength) {
  for (size_t length : {size_t{0}, size_t{1}, size_t{5}, size_t{8}, size_t{9}, size_t{10}, size_t{40}, size_t{100000}}) {
    CreepingProgress bar(length);
    double previous = 0.0;
    for (int step = 0; step < 500; ++step) {
      const double shown = bar.next();
      ASSERT_GE(shown, 0.0) << "length " << length << " step " << step;
      ASSERT_LE(shown, 1.0) << "length " << length << " step " << step;
      ASSERT_GE(shown, previous) << "length " << length << " step " << step;
      previous = shown;
    }
    EXPECT_GT(previous, 0.3) << length;  // it does move on
  }
  CreepingProgress first(40);
  EXPECT_EQ(first.next(), 0.0);  // starts empty
}

TEST(SpeechFormat, StreamFormatIndexesMapToPcmFormats) {
  struct Case {
    int index;
    bool known;
    int32_t rate;
    int channels, bits;
  };
  const Case cases[] = {{4, true, 8000, 1, 8},     {5, true, 8000, 2, 8},     {6, true, 8000, 1, 16},
                        {7, true, 8000, 2, 16},    {22, true, 22050, 1, 16},  {20, true, 22050, 1, 8},
                        {35, true, 44100, 2, 16},  {39, true, 48000, 2, 16},  {3, false, 0, 0, 0},
                        {40, false, 0, 0, 0},      {-1, false, 0, 0, 0}};
  for (const Case& c : cases) {
    SpeechWaveFormat f;
    ASSERT_EQ(sapiStreamWaveFormat(c.index, f), c.known) << c.index;
    if (!c.known) continue;
    EXPECT_EQ(f.rate, c.rate) << c.index;
    EXPECT_EQ(f.channels, c.channels) << c.index;
    EXPECT_EQ(f.bits, c.bits) << c.index;
  }
  SpeechWaveFormat asked;
  ASSERT_TRUE(sapiStreamWaveFormat(kSapi5StreamFormat, asked));
  EXPECT_EQ(asked.rate, kSpeechRate);
}

// The system's engines where no SAPI 4 enumerator is registered (natively, and under Wine): the list
// has no SAPI 4 entry, and asking engine 0 or a later one to speak is "no engine", with the bar
// never outside 0 … 1 and no file made.
TEST(SystemSpeechEngines, WithoutASapiFourEnumeratorThereIsNoSapiFourEngine) {
  auto engines = systemSpeechEngines();
  ASSERT_NE(engines, nullptr);
  if (!engines->sapi4Engines().empty()) GTEST_SKIP() << "this system has SAPI 4 engines";
  const std::string path = ::testing::TempDir() + "sapi4-never.wav";
  std::remove(path.c_str());
  for (int engine : {0, 3}) {
    HeadlessProgress progress;
    bool outside = false;
    progress.onProgress = [&](double f) { outside = outside || f < 0.0 || f > 1.0; };
    const SpeakOutcome o = engines->speak4(engine, "Bonjour", path, progress);
    EXPECT_EQ(o.result, TaskResult::Failed) << engine;
    EXPECT_EQ(o.failure, SpeakFailure::NoEngine) << engine;
    EXPECT_FALSE(outside);
    FILE* f = std::fopen(path.c_str(), "rb");
    EXPECT_EQ(f, nullptr) << "a file was made for an engine that does not exist";
    if (f) std::fclose(f);
  }
}
