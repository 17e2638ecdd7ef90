// The table of contents as the drive returns it (checked like any untrusted input), and the CDDB
// disc id and query computed from it.
#include <gtest/gtest.h>

#include <vector>

#include "cd/DiscRecord.h"

using namespace tv;

namespace {

std::vector<uint8_t> toc(std::vector<std::pair<uint8_t, int32_t>> entries, int declaredExtra = 0, uint8_t control = 0x10) {
  std::vector<uint8_t> b(4);
  for (auto [track, lba] : entries) {
    uint8_t d[8] = {0, control, track, 0, uint8_t(uint32_t(lba) >> 24), uint8_t(lba >> 16), uint8_t(lba >> 8), uint8_t(lba)};
    b.insert(b.end(), d, d + 8);
  }
  size_t length = b.size() - 2 + declaredExtra;
  b[0] = uint8_t(length >> 8);
  b[1] = uint8_t(length);
  b[2] = 1;
  b[3] = uint8_t(entries.size() - 1);
  return b;
}

DiscRecord disc(std::vector<int32_t> starts, int32_t leadOut) {
  std::vector<std::pair<uint8_t, int32_t>> e;
  for (size_t i = 0; i < starts.size(); ++i) e.push_back({uint8_t(i + 1), starts[i]});
  e.push_back({0xAA, leadOut});
  auto bytes = toc(e);
  DiscRecord d;
  EXPECT_EQ(parseToc(bytes.data(), bytes.size(), d), TocStatus::Ok);
  return d;
}

}  // namespace

TEST(Toc, ReadsTracksLengthsAndTheLeadOut) {
  auto bytes = toc({{1, 0}, {2, 18000}, {3, 36000}, {0xAA, 54000}});
  bytes[4 + 16 + 1] = 0x14;  // the third track holds data
  DiscRecord d;
  ASSERT_EQ(parseToc(bytes.data(), bytes.size(), d), TocStatus::Ok);
  ASSERT_EQ(d.tracks.size(), 3u);
  EXPECT_EQ(d.leadOut, 54000);
  const char* names[] = {"Track 01", "Track 02", "Track 03"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.tracks[i].name, names[i]);
    EXPECT_EQ(d.tracks[i].number, int(i + 1));
    EXPECT_EQ(d.tracks[i].start, int32_t(18000 * i));
    EXPECT_EQ(d.tracks[i].end, int32_t(18000 * (i + 1)));
    EXPECT_EQ(d.tracks[i].seconds(), 240);
    EXPECT_EQ(d.tracks[i].data, i == 2);
  }
}

TEST(Toc, RefusesAnswersThatAreNoTableOfContents) {
  std::vector<std::pair<uint8_t, int32_t>> many;
  for (int i = 0; i < 255; ++i) many.push_back({uint8_t(i % 99 + 1), i * 100});
  many.push_back({0xAA, 255 * 100});
  auto full = toc(many);  // 2052 bytes: more than the 2048-byte buffer
  full.resize(2048);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    size_t returned;
    TocStatus status;
  } cases[] = {
      {"nothing", {}, 0, TocStatus::TooShort},
      {"header only", toc({{0xAA, 100}}, 0), 4, TocStatus::TooShort},
      {"declared length below one descriptor", {0, 2, 1, 1, 0, 0x10, 1, 0, 0, 0, 0, 0, 0, 0x10, 0xAA, 0, 0, 0, 1, 0}, 20, TocStatus::TooShort},
      {"lead-out only", toc({{0xAA, 100}}), 12, TocStatus::NoTracks},
      {"no lead-out", toc({{1, 0}, {2, 100}}), 20, TocStatus::NoLeadOut},
      {"addresses going down", toc({{1, 500}, {2, 100}, {0xAA, 900}}), 28, TocStatus::Disordered},
      {"lead-out before the last track", toc({{1, 0}, {2, 900}, {0xAA, 500}}), 28, TocStatus::Disordered},
      {"negative address", toc({{1, -5}, {0xAA, 500}}), 20, TocStatus::Disordered},
      {"declared longer than what arrived", toc({{1, 0}, {2, 100}, {0xAA, 200}}, 800), 20, TocStatus::NoLeadOut},
      {"255 tracks declared in a 2048-byte buffer", full, 2048, TocStatus::NoLeadOut},
  };
  for (auto& c : cases) {
    DiscRecord d;
    d.tracks.resize(3);
    // The parser may read only `returned` bytes: give it exactly those, on the heap.
    std::vector<uint8_t> exact(c.bytes.begin(), c.bytes.begin() + std::min(c.returned, c.bytes.size()));
    EXPECT_EQ(parseToc(exact.data(), exact.size(), d), c.status) << c.what;
    EXPECT_TRUE(d.tracks.empty()) << c.what;
  }
}

TEST(Toc, NinetyNineTracksAreTheMost) {
  std::vector<std::pair<uint8_t, int32_t>> e;
  for (int i = 0; i < 99; ++i) e.push_back({uint8_t(i + 1), i * 150});
  e.push_back({0xAA, 99 * 150});
  auto bytes = toc(e);
  DiscRecord d;
  ASSERT_EQ(parseToc(bytes.data(), bytes.size(), d), TocStatus::Ok);
  EXPECT_EQ(d.tracks.size(), 99u);
  EXPECT_EQ(d.tracks.back().end, 99 * 150);
}

// The standard disc id: the playing time is counted in whole seconds after the lead-in at both
// ends, which differs from (lead-out − first) ÷ 75 when the first track does not start at LBA 0.
TEST(DiscId, MatchesTheStandardComputation) {
  struct Case {
    std::vector<int32_t> starts;
    int32_t leadOut;
    const char* id;
    const char* query;
  } cases[] = {
      {{0, 18000, 36000}, 54000, "1802d003", "cddb query 1802d003 3 150 18150 36150 722\n"},
      {{32, 15000, 30010}, 45020, "0c025803", "cddb query 0c025803 3 182 15150 30160 602\n"},
      {{182, 20000}, 40074, "14021402", "cddb query 14021402 2 332 20150 536\n"},
  };
  for (auto& c : cases) {
    DiscRecord d = disc(c.starts, c.leadOut);
    EXPECT_EQ(cddbDiscIdText(d), c.id);
    EXPECT_EQ(cddbQueryLine(d), c.query);
  }
}

TEST(DiscText, TrackNamesLengthsAndDriveLabels) {
  EXPECT_EQ(defaultTrackName(1), "Track 01");
  EXPECT_EQ(defaultTrackName(99), "Track 99");
  EXPECT_EQ(trackLengthText(0), "0:00");
  EXPECT_EQ(trackLengthText(725), "12:05");
  EXPECT_EQ(trackLengthText(4440), "74:00");
  EXPECT_EQ(driveLabel(0), "CD-ROM 1");
  EXPECT_EQ(driveLabel(7), "CD-ROM 8");
}
