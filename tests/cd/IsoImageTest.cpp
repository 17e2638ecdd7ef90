// The layout and the writer of ISO images, read back with a decoder of their own written from the
// ISO 9660 and Joliet layouts (offsets below), not from the code under test.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cd/IsoImage.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using tv::IsoBuildStatus;
using tv::IsoLayout;
using tv::IsoRequest;
using tv::TaskResult;

constexpr size_t kSector = 2048;

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint32_t be32(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

std::vector<uint8_t> bytesOf(size_t n, uint32_t seed) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    v[i] = static_cast<uint8_t>(seed >> 24);
  }
  return v;
}

// 2026-03-04 05:06:07 UTC.
constexpr int64_t kNow = 1772600767;

class IsoImageTest : public ::testing::Test {
 protected:
  std::string path(const std::string& relative) const { return dir.path() + "/" + relative; }
  void file(const std::string& relative, const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(path(relative)).parent_path());
    tvtest::writeFileBytes(path(relative), bytes);
  }
  void folder(const std::string& relative) { fs::create_directories(path(relative)); }

  IsoBuildStatus build(const std::vector<std::string>& entries, const std::string& label = "", int offsetMinutes = 60) {
    IsoRequest request;
    for (const std::string& e : entries) request.paths.push_back(e[0] == '/' ? e : path(e));
    request.label = label;
    const tv::FixedIsoClock clock(kNow, offsetMinutes);
    return layout.build(request, clock, message);
  }
  std::vector<uint8_t> image() {
    tv::MemorySectorSink sink;
    tv::HeadlessProgress progress;
    std::string why;
    EXPECT_EQ(tv::writeIsoImage(layout, sink, progress, why), TaskResult::Done) << why;
    return sink.bytes;
  }

  tvtest::ScratchDir dir;
  IsoLayout layout;
  std::string message;
};

struct PathRecord {
  std::string name;  // raw identifier bytes
  uint32_t extent;
  uint16_t parent;
};

std::vector<PathRecord> readPathTable(const uint8_t* p, uint32_t bytes, bool bigEndian) {
  std::vector<PathRecord> out;
  uint32_t at = 0;
  while (at < bytes) {
    const uint8_t len = p[at];
    PathRecord r;
    r.extent = bigEndian ? be32(p + at + 2) : le32(p + at + 2);
    r.parent = bigEndian ? be16(p + at + 6) : le16(p + at + 6);
    r.name.assign(reinterpret_cast<const char*>(p + at + 8), len);
    out.push_back(r);
    at += 8 + len + (len % 2);
  }
  return out;
}

struct DirRecord {
  std::string name;
  uint32_t extent, size;
  uint8_t flags;
  const uint8_t* date;
};

// The records of one directory extent; fails the test when a record crosses a sector's end or when
// the two byte orders disagree.
std::vector<DirRecord> readExtent(const std::vector<uint8_t>& img, uint32_t extent, uint32_t size) {
  std::vector<DirRecord> out;
  size_t at = static_cast<size_t>(extent) * kSector;
  const size_t end = at + size;
  EXPECT_LE(end, img.size());
  while (at < end) {
    const uint8_t len = img[at];
    if (len == 0) {
      at = (at / kSector + 1) * kSector;
      continue;
    }
    EXPECT_EQ(at / kSector, (at + len - 1) / kSector) << "record crosses a sector at " << at;
    const uint8_t* r = img.data() + at;
    EXPECT_EQ(le32(r + 2), be32(r + 6));
    EXPECT_EQ(le32(r + 10), be32(r + 14));
    EXPECT_EQ(le16(r + 28), 1);
    EXPECT_EQ(be16(r + 30), 1);
    const uint8_t nameLen = r[32];
    EXPECT_EQ(len, 33 + nameLen + (nameLen % 2 == 0 ? 1 : 0));
    out.push_back({std::string(reinterpret_cast<const char*>(r + 33), nameLen), le32(r + 2), le32(r + 10), r[25], r + 18});
    at += len;
  }
  return out;
}

std::string ucs2(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    out += static_cast<char>(c >> 8);
    out += static_cast<char>(c & 0xFF);
  }
  return out;
}

TEST_F(IsoImageTest, PathTablesNumberFoldersLevelByLevel) {
  folder("top/b/c");
  folder("top/a");
  file("top/a/f.txt", bytesOf(10, 1));
  folder("other");
  ASSERT_EQ(build({"top", "other"}), IsoBuildStatus::Ok) << message;
  const std::vector<uint8_t> img = image();
  ASSERT_EQ(img.size(), layout.totalSectors() * kSector);

  // Expected order: root; OTHER, TOP (level 1, by name); A, B (children of TOP); C.
  const std::vector<std::pair<std::string, uint16_t>> primary = {
      {std::string(1, '\0'), 1}, {"OTHER", 1}, {"TOP", 1}, {"A", 3}, {"B", 3}, {"C", 5}};
  const std::vector<std::pair<std::string, uint16_t>> joliet = {
      {std::string(1, '\0'), 1}, {ucs2(u"other"), 1}, {ucs2(u"top"), 1}, {ucs2(u"a"), 3}, {ucs2(u"b"), 3}, {ucs2(u"c"), 5}};
  for (int tree = 0; tree < 2; ++tree) {
    const uint8_t* d = img.data() + (16 + tree) * kSector;
    const uint32_t bytes = le32(d + 132);
    ASSERT_EQ(bytes, be32(d + 136));
    const uint32_t lAt = le32(d + 140), mAt = be32(d + 148);
    EXPECT_EQ(mAt - lAt, (bytes + kSector - 1) / kSector);  // two equal halves of the tree's area
    const auto l = readPathTable(img.data() + lAt * kSector, bytes, false);
    const auto m = readPathTable(img.data() + mAt * kSector, bytes, true);
    const auto& expected = tree == 0 ? primary : joliet;
    ASSERT_EQ(l.size(), expected.size());
    ASSERT_EQ(m.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(l[i].name, expected[i].first) << tree << " " << i;
      EXPECT_EQ(l[i].parent, expected[i].second) << tree << " " << i;
      EXPECT_EQ(m[i].name, l[i].name);
      EXPECT_EQ(m[i].parent, l[i].parent);
      EXPECT_EQ(m[i].extent, l[i].extent);
    }
    // Each table entry names the extent whose "." record names itself.
    for (const PathRecord& r : l) {
      const auto records = readExtent(img, r.extent, kSector);
      ASSERT_GE(records.size(), 2u);
      EXPECT_EQ(records[0].name, std::string(1, '\0'));
      EXPECT_EQ(records[0].extent, r.extent);
      EXPECT_EQ(records[1].name, std::string(1, '\1'));
      EXPECT_EQ(records[1].extent, l[r.parent - 1].extent);
    }
  }
}

TEST_F(IsoImageTest, DescriptorsAndDates) {
  file("song.wav", bytesOf(3000, 2));
  const auto written = fs::file_time_type::clock::now();
  fs::last_write_time(path("song.wav"), written);
  ASSERT_EQ(build({"song.wav"}, "Trelvox Test Label 0123456789 AB", -300), IsoBuildStatus::Ok) << message;
  const std::vector<uint8_t> img = image();
  ASSERT_GE(img.size(), 19 * kSector);
  for (size_t i = 0; i < 16 * kSector; ++i) ASSERT_EQ(img[i], 0) << i;
  const uint8_t* pvd = img.data() + 16 * kSector;
  const uint8_t* svd = img.data() + 17 * kSector;
  const uint8_t* term = img.data() + 18 * kSector;
  EXPECT_EQ(pvd[0], 1);
  EXPECT_EQ(svd[0], 2);
  EXPECT_EQ(term[0], 255);
  for (const uint8_t* d : {pvd, svd, term}) {
    EXPECT_EQ(std::memcmp(d + 1, "CD001", 5), 0);
    EXPECT_EQ(d[6], 1);
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pvd + 8), 32), std::string(32, ' '));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pvd + 40), 32), "TRELVOX TEST LABEL 0123456789 AB");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(svd + 40), 32), ucs2(u"Trelvox Test Lab"));
  EXPECT_EQ(le32(pvd + 80), layout.totalSectors());
  EXPECT_EQ(be32(svd + 84), layout.totalSectors());
  EXPECT_EQ(svd[88], 0x25);
  EXPECT_EQ(svd[89], 0x2F);
  EXPECT_EQ(svd[90], 0x45);
  EXPECT_EQ(le16(pvd + 128), 2048);
  // Identifier fields: blanks; in the Joliet descriptor UCS-2 blanks, the odd field's last byte 0.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pvd + 190), 128), std::string(128, ' '));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(pvd + 702), 37), std::string(37, ' '));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(svd + 8), 32), ucs2(std::u16string(16, u' ')));
  for (size_t at : {190, 318, 446, 574})
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(svd + at), 128), ucs2(std::u16string(64, u' '))) << at;
  for (size_t at : {702, 739, 776})
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(svd + at), 37), ucs2(std::u16string(18, u' ')) + '\0') << at;
  // Creation and modification: the clock's local time (UTC−5) and its offset; the others unspecified.
  for (const uint8_t* d : {pvd, svd}) {
    for (size_t at : {813, 830}) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + at), 16), "2026030400060700");
      EXPECT_EQ(static_cast<int8_t>(d[at + 16]), -20);
    }
    for (size_t at : {847, 864}) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(d + at), 16), std::string(16, '0'));
      EXPECT_EQ(d[at + 16], 0);
    }
    EXPECT_EQ(d[881], 1);
    // The root record.
    EXPECT_EQ(d[156], 34);
    EXPECT_EQ(d[156 + 25], 2);
    EXPECT_EQ(d[156 + 33], 0);
  }
  // The file's record carries its own time, local, with the offset.
  const auto records = readExtent(img, le32(pvd + 156 + 2), le32(pvd + 156 + 10));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[2].name, "SONG.WAV;1");
  const auto sys = std::chrono::file_clock::to_sys(written);
  const int64_t secs = std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
  const tv::IsoDate local = tv::FixedIsoClock(0, -300).local(secs);
  const uint8_t* date = records[2].date;
  EXPECT_EQ(date[0], local.year - 1900);
  EXPECT_EQ(date[1], local.month);
  EXPECT_EQ(date[2], local.day);
  EXPECT_EQ(date[3], local.hour);
  EXPECT_EQ(date[4], local.minute);
  EXPECT_EQ(date[5], local.second);
  EXPECT_EQ(static_cast<int8_t>(date[6]), -20);
}

TEST_F(IsoImageTest, FilesAndLargeFoldersInBothTrees) {
  std::map<std::string, std::vector<uint8_t>> sources;
  const std::vector<std::pair<std::string, size_t>> files = {
      {"d/empty.bin", 0}, {"d/one.bin", 1}, {"d/exact.bin", 2048}, {"d/multi.bin", 5 * 2048 + 7}};
  for (const auto& [name, size] : files) {
    sources[name] = bytesOf(size, static_cast<uint32_t>(size) + 3);
    file(name, sources[name]);
  }
  for (int i = 0; i < 300; ++i) {
    const std::string name = "d/many/fichier numero " + std::to_string(i) + ".txt";
    sources[name] = bytesOf(static_cast<size_t>(i) * 13 % 4000, static_cast<uint32_t>(i));
    file(name, sources[name]);
  }
  ASSERT_EQ(build({"d"}), IsoBuildStatus::Ok) << message;
  const std::vector<uint8_t> img = image();
  // Every file's data sits at its extent, padded with zeros to whole sectors.
  size_t checked = 0;
  for (const tv::IsoNode& n : layout.nodes()) {
    if (n.folder) continue;
    std::string relative = n.source.substr(dir.path().size() + 1);
    std::replace(relative.begin(), relative.end(), '\\', '/');  // Windows lists a folder with "\"
    ASSERT_TRUE(sources.count(relative)) << relative;
    const std::vector<uint8_t>& want = sources[relative];
    ASSERT_EQ(n.size, want.size());
    if (want.empty()) continue;
    const size_t at = static_cast<size_t>(n.dataExtent) * kSector;
    ASSERT_LE(at + want.size(), img.size());
    EXPECT_TRUE(std::equal(want.begin(), want.end(), img.begin() + at)) << relative;
    const size_t padded = (want.size() + kSector - 1) / kSector * kSector;
    EXPECT_TRUE(std::all_of(img.begin() + at + want.size(), img.begin() + at + padded, [](uint8_t b) { return b == 0; }));
    ++checked;
  }
  EXPECT_EQ(checked, sources.size() - 2);  // the empty files have no data (one of the 300 is empty)
  // The 300-entry folder spans several sectors in both trees; no record crosses a sector.
  for (int f : layout.folders()) {
    const tv::IsoNode& n = layout.nodes()[f];
    if (n.children.size() != 300) continue;
    EXPECT_GT(n.primaryBytes, kSector);
    EXPECT_GT(n.jolietBytes, n.primaryBytes);
    EXPECT_EQ(readExtent(img, n.primaryExtent, n.primaryBytes).size(), 302u);
    EXPECT_EQ(readExtent(img, n.jolietExtent, n.jolietBytes).size(), 302u);
  }
}

// Records how the writer fed the sink, and fails on demand.
class CountingSink final : public tv::ISectorSink {
 public:
  uint32_t sectors = 0, largest = 0, failAfter = 0xFFFFFFFF;
  bool writeSectors(const uint8_t*, uint32_t count) override {
    largest = std::max(largest, count);
    sectors += count;
    return sectors <= failAfter;
  }
  std::string failureMessage() const override { return "écriture refusée"; }
};

TEST_F(IsoImageTest, SinkGetsWholeSectorsInPiecesAndProgressRises) {
  file("a.bin", bytesOf(200000, 5));
  file("b.bin", bytesOf(3, 6));
  ASSERT_EQ(build({"a.bin", "b.bin"}), IsoBuildStatus::Ok) << message;
  CountingSink sink;
  tv::HeadlessProgress progress;
  std::vector<double> steps;
  progress.onProgress = [&](double f) { steps.push_back(f); };
  std::string why;
  ASSERT_EQ(tv::writeIsoImage(layout, sink, progress, why), TaskResult::Done) << why;
  EXPECT_EQ(sink.sectors, layout.totalSectors());
  EXPECT_EQ(sink.largest, 27u);
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(steps.front(), 0.05);
  EXPECT_EQ(steps[1], 0.1);
  EXPECT_EQ(steps.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));

  CountingSink failing;
  failing.failAfter = 30;
  EXPECT_EQ(tv::writeIsoImage(layout, failing, progress, why), TaskResult::Failed);
  EXPECT_EQ(why, "écriture refusée");
}

TEST_F(IsoImageTest, AFileChangedAfterTheLayoutFailsTheWrite) {
  struct Change {
    const char* what;
    void (*apply)(const std::string& path);
  };
  const Change changes[] = {
      {"grown", [](const std::string& p) { tvtest::writeFileBytes(p, bytesOf(5000, 9)); }},
      {"shrunk", [](const std::string& p) { tvtest::writeFileBytes(p, bytesOf(100, 9)); }},
      {"rewritten, same size",
       [](const std::string& p) {
         tvtest::writeFileBytes(p, bytesOf(3000, 10));
         fs::last_write_time(p, fs::last_write_time(p) + std::chrono::seconds(5));
       }},
      {"removed", [](const std::string& p) { fs::remove(p); }},
  };
  for (const Change& c : changes) {
    file("first.bin", bytesOf(4000, 1));
    file("second.bin", bytesOf(3000, 2));
    ASSERT_EQ(build({"first.bin", "second.bin"}), IsoBuildStatus::Ok) << message;
    c.apply(path("second.bin"));
    tv::MemorySectorSink sink;
    tv::HeadlessProgress progress;
    std::string why;
    EXPECT_EQ(tv::writeIsoImage(layout, sink, progress, why), TaskResult::Failed) << c.what;
    EXPECT_NE(why.find("second.bin"), std::string::npos) << c.what << ": " << why;
    EXPECT_LT(sink.bytes.size(), layout.totalSectors() * kSector) << c.what;
  }
}

TEST_F(IsoImageTest, IsoFileReplacesTheTargetOnlyWhenComplete) {
  file("in/a.bin", bytesOf(300000, 1));
  file("in/b.bin", bytesOf(70000, 2));
  file("out/old.iso", {1, 2, 3});
  ASSERT_EQ(build({"in"}), IsoBuildStatus::Ok) << message;
  std::string why;
  {  // Cancelled half-way: the old file stays, no temporary is left.
    tv::HeadlessProgress progress;
    progress.cancelWhen = [](int pumps) { return pumps > 7; };
    EXPECT_EQ(tv::writeIsoFile(layout, path("out/old.iso"), progress, why), TaskResult::Cancelled);
  }
  {  // A file changed on the way: the same.
    tvtest::writeFileBytes(path("in/b.bin"), bytesOf(70001, 2));
    tv::HeadlessProgress progress;
    EXPECT_EQ(tv::writeIsoFile(layout, path("out/old.iso"), progress, why), TaskResult::Failed);
  }
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(path("out"))) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"old.iso"});
  EXPECT_EQ(tvtest::readFileBytes(path("out/old.iso")), (std::vector<uint8_t>{1, 2, 3}));
  // Laid out again, it is written in full.
  ASSERT_EQ(build({"in"}), IsoBuildStatus::Ok) << message;
  tv::HeadlessProgress progress;
  ASSERT_EQ(tv::writeIsoFile(layout, path("out/old.iso"), progress, why), TaskResult::Done) << why;
  EXPECT_EQ(tvtest::readFileBytes(path("out/old.iso")), image());
  // A folder that cannot hold the file.
  EXPECT_EQ(tv::writeIsoFile(layout, path("missing/x.iso"), progress, why), TaskResult::Failed);
  EXPECT_EQ(why, "Cannot open the ISO file to write \"" + path("missing/x.iso") + "\".");
}

TEST_F(IsoImageTest, WhatAnImageCannotHoldIsRefused) {
  EXPECT_EQ(build({}), IsoBuildStatus::NoFiles);
  EXPECT_EQ(message, "CD Write failed because there are no files to write.");
  EXPECT_EQ(build({"nowhere"}), IsoBuildStatus::Unreadable);
  EXPECT_NE(message.find("nowhere"), std::string::npos);
  // A sparse file of exactly 4 GiB: its size does not fit the records' 32 bits.
  file("big/huge.bin", {});
  fs::resize_file(path("big/huge.bin"), 0x100000000ull);
  file("big/small.bin", bytesOf(10, 1));
  EXPECT_EQ(build({"big"}), IsoBuildStatus::FileTooLarge);
  EXPECT_NE(message.find("huge.bin"), std::string::npos);
  EXPECT_NE(message.find("4 Go"), std::string::npos);
  fs::resize_file(path("big/huge.bin"), 0xFFFFFFFFull);  // one byte less fits
  EXPECT_EQ(build({"big"}), IsoBuildStatus::Ok) << message;
  EXPECT_EQ(layout.totalSectors(), layout.metadataSectors() + 2097152u + 1u);
}

TEST_F(IsoImageTest, FoldersThatContainThemselvesAndDevicesAreRefused) {
  file("loop/inner/a.txt", bytesOf(4, 1));
  std::error_code ec;
  fs::create_directory_symlink(path("loop"), path("loop/inner/back"), ec);
  if (!ec) {  // Wine may not make links
    EXPECT_EQ(build({"loop"}), IsoBuildStatus::FolderLoop);
    EXPECT_NE(message.find("back"), std::string::npos) << message;
  }
#ifndef _WIN32
  EXPECT_EQ(build({"/dev/null"}), IsoBuildStatus::NotFileOrFolder);
  EXPECT_NE(message.find("/dev/null"), std::string::npos) << message;
#endif
}

TEST_F(IsoImageTest, SameNamesFromDifferentFoldersAtTheRoot) {
  file("one/x.txt", bytesOf(5, 1));
  file("two/x.txt", bytesOf(6, 2));
  ASSERT_EQ(build({"one/x.txt", "two/x.txt"}), IsoBuildStatus::Ok) << message;
  const tv::IsoNode& root = layout.nodes()[0];
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(layout.nodes()[root.children[0]].primaryName, "X.TXT;1");
  EXPECT_EQ(layout.nodes()[root.children[1]].primaryName, "X2.TXT;1");
  EXPECT_EQ(layout.nodes()[root.children[1]].jolietName, u"x~2.txt");
  EXPECT_EQ(layout.nodes()[root.children[1]].source, path("two/x.txt"));  // the later one in the request
}

}  // namespace
