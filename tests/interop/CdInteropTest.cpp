// `trelvox-cli cd` against independent tools: the disc id against libdiscid, the simulated drive's
// table of contents against cd-info reading the same CUE sheet, ripped tracks against sox reading
// the BIN as raw samples, and the CDDB dialogue against a loopback server that a real cddbp client
// (the Perl CDDB module) has first been shown to understand.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <sstream>

#include "InteropTools.h"
#include "support/TestSupport.h"

namespace {

const std::string kFixture = std::string(TV_TEST_DATA_DIR) + "/../interop/cddb_fixture.py";

std::string cli() {
  const char* exe = std::getenv("TV_CLI");
  return exe ? exe : "trelvox-cli";
}

std::string python() { return tvtest::runCommand("test -x /usr/bin/python3") == 0 ? "/usr/bin/python3" : "python3"; }

std::string text(const std::string& command) {
  auto bytes = tvtest::captureOutput(command);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> lines(const std::string& all) {
  std::vector<std::string> out;
  std::istringstream in(all);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct Track {
  int sectors;
  bool audio = true;
};

// A CUE/BIN image of noise whose first track starts `offset` sectors into the BIN (so at LBA
// `offset`); the bytes before it belong to no track.
struct Image {
  std::string cue, bin;
  std::vector<int> starts;
  int leadOut = 0;
};

Image makeImage(const tvtest::ScratchDir& dir, int offset, const std::vector<Track>& tracks, bool sparse = false) {
  Image im;
  im.cue = dir.file("disc.cue");
  im.bin = dir.file("disc.bin");
  std::string sheet = "FILE \"disc.bin\" BINARY\n";
  int at = offset;
  for (size_t i = 0; i < tracks.size(); ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "  TRACK %02d %s\n    INDEX 01 %02d:%02d:%02d\n", int(i + 1),
                  tracks[i].audio ? "AUDIO" : "MODE1/2352", at / 4500, at / 75 % 60, at % 75);
    sheet += line;
    im.starts.push_back(at);
    at += tracks[i].sectors;
  }
  im.leadOut = at;
  FILE* f = std::fopen(im.cue.c_str(), "wb");
  std::fwrite(sheet.data(), 1, sheet.size(), f);
  std::fclose(f);
  if (sparse) {  // a long disc whose samples do not matter: a sparse file of the right size
    FILE* b = std::fopen(im.bin.c_str(), "wb");
    std::fclose(b);
    std::filesystem::resize_file(im.bin, uint64_t(at) * 2352);
    return im;
  }
  std::vector<uint8_t> bytes(size_t(at) * 2352);
  uint32_t x = 2463534242u;
  for (auto& b : bytes) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    b = uint8_t(x);
  }
  bytes[0] = 0x00, bytes[1] = 0x80;  // the most negative sample
  f = std::fopen(im.bin.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return im;
}

class CdInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"sox", "cd-info", "perl"})
      if (!tvtest::haveTool(tool)) {
        if (std::getenv("CI")) FAIL() << tool << " missing";
        GTEST_SKIP() << tool << " missing (scripts/setup-deps.sh)";
      }
  }
  tvtest::ScratchDir dir;
};

// The CDDB fixture server, started on `port` (0: any) and stopped when the object goes.
class Fixture {
 public:
  Fixture(const std::string& mode, int port = 0) {
    pipe_ = popen((python() + " " + kFixture + " --mode " + mode + " --port " + std::to_string(port)).c_str(), "r");
    if (pipe_ && std::fscanf(pipe_, "%d %d", &port_, &pid_) != 2) port_ = 0;
  }
  ~Fixture() {
    if (pid_ > 0) kill(pid_, SIGTERM);
    if (pipe_) pclose(pipe_);
  }
  int port() const { return port_; }
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  FILE* pipe_ = nullptr;
  int port_ = 0, pid_ = 0;
};

}  // namespace

TEST_F(CdInterop, DiscIdsAndQueriesMatchLibdiscid) {
  if (tvtest::runCommand(python() + " -c 'import libdiscid' 2>/dev/null") != 0) {
    if (std::getenv("CI")) FAIL() << "libdiscid missing";
    GTEST_SKIP() << "python3-libdiscid missing";
  }
  struct Case {
    int offset;
    std::vector<Track> tracks;
    bool sparse = false;
  } cases[] = {
      {0, {{18000}, {18000}, {18000}}, true},  // 1802d003
      {0, {{300}, {150}, {75}}},
      {32, {{1468}, {1510}, {1510}}},      // the first track is not at LBA 0
      {182, {{1818}, {2074}}},
      {0, {{75}, {75}, {75}, {75}, {75}, {75}, {75}, {75}, {75}, {75}, {75}, {76}}},
      {10, {{200}, {1000, false}}},
  };
  for (auto& c : cases) {
    Image im = makeImage(dir, c.offset, c.tracks, c.sparse);
    auto ours = lines(text(cli() + " cd id " + im.cue));
    if (c.sparse) EXPECT_EQ(ours, (std::vector<std::string>{"1802d003", "cddb query 1802d003 3 150 18150 36150 722"}));
    ASSERT_EQ(ours.size(), 2u) << im.cue;
    std::string offsets;
    for (int s : im.starts) offsets += std::to_string(s + 150) + ",";
    // libdiscid.put(first, last, sectors of the disc, offsets): the freedb id and its query parts.
    const std::string script = "import libdiscid; d = libdiscid.put(1, " + std::to_string(im.starts.size()) + ", " +
                               std::to_string(im.leadOut + 150) + ", [" + offsets + "]); " +
                               "print(d.freedb_id); print('cddb query %s %d %s %d' % (d.freedb_id, len(d.track_offsets), "
                               "' '.join(str(o) for o in d.track_offsets), d.sectors // 75))";
    auto theirs = lines(text(python() + " -c \"" + script + "\""));
    ASSERT_EQ(theirs.size(), 2u);
    EXPECT_EQ(ours[0], theirs[0]) << "offset " << c.offset;
    EXPECT_EQ(ours[1], theirs[1]) << "offset " << c.offset;
  }
}

TEST_F(CdInterop, TheSimulatedTableOfContentsMatchesCdInfo) {
  Image im = makeImage(dir, 0, {{300}, {151}, {600, false}, {77}});
  auto ours = lines(text(cli() + " cd toc " + im.cue));
  auto theirs = lines(text("cd-info --no-device-info --no-cddb --cue-file " + im.cue + " 2>/dev/null"));
  // cd-info: "  1: 00:02:00  000000 audio  ..." and "170: 00:20:28  001128 leadout ..."
  std::vector<std::pair<int, std::string>> listed;
  for (auto& l : theirs) {
    int number, lsn;
    char type[16];
    if (std::sscanf(l.c_str(), " %d: %*d:%*d:%*d %d %15s", &number, &lsn, type) == 3) listed.push_back({lsn, type});
  }
  ASSERT_EQ(listed.size(), 5u) << "four tracks and the lead-out";
  ASSERT_EQ(ours.size(), 6u);
  EXPECT_EQ(ours[1], "leadout " + std::to_string(listed[4].first));
  EXPECT_EQ(listed[4].second, "leadout");
  for (size_t i = 0; i < 4; ++i) {
    std::istringstream words(ours[2 + i]);
    int number, start;
    std::string kind;
    words >> number >> kind >> start;
    EXPECT_EQ(number, int(i + 1));
    EXPECT_EQ(start, listed[i].first) << "track " << i + 1;
    EXPECT_EQ(kind, listed[i].second) << "track " << i + 1;
  }
}

TEST_F(CdInterop, RippedTracksAreTheBinSamples) {
  Image im = makeImage(dir, 0, {{14}, {95}, {1}, {40, false}});
  for (size_t t = 0; t < im.starts.size(); ++t) {
    const std::string wav = dir.file("track" + std::to_string(t + 1) + ".wav");
    ASSERT_EQ(tvtest::runCommand(cli() + " cd rip " + im.cue + " --track " + std::to_string(t + 1) + " " + wav), 0);
    const int end = t + 1 < im.starts.size() ? im.starts[t + 1] : im.leadOut;
    auto reference = tvtest::captureOutput("sox -t raw -r 44100 -e signed -b 16 -c 2 -L " + im.bin + " -t raw - trim " +
                                           std::to_string(im.starts[t] * 588) + "s " + std::to_string((end - im.starts[t]) * 588) + "s");
    auto ours = tvtest::captureOutput("sox " + wav + " -t raw -e signed -b 16 -L -");
    EXPECT_EQ(text("soxi -r " + wav), "44100\n");
    EXPECT_EQ(text("soxi -c " + wav), "2\n");
    ASSERT_EQ(ours.size(), size_t(end - im.starts[t]) * 2352) << "track " << t + 1;
    EXPECT_TRUE(ours == reference) << "track " << t + 1;
  }
  // Refusals: no such track, a missing sheet, a bad option.
  for (const std::string& bad : {" cd rip " + im.cue + " --track 5 " + dir.file("x.wav"), std::string(" cd toc ") + dir.file("none.cue"),
                                 " cd rip " + im.cue + " --track 0 " + dir.file("x.wav"), std::string(" cd toc")})
    EXPECT_EQ(tvtest::runCommand(cli() + bad + " 2>/dev/null"), 2) << bad;
  EXPECT_FALSE(tvtest::runCommand("test -e " + dir.file("x.wav")) == 0);
}

// The real cddbp client of Debian (the Perl CDDB module, which only ever talks to localhost:8880)
// reads the titles the fixture serves: the fixture speaks the protocol.
TEST_F(CdInterop, ARealCddbClientReadsTheFixture) {
  Fixture fixture("exact", 8880);
  ASSERT_EQ(fixture.port(), 8880) << "port 8880 is taken on this machine";
  const std::string perl =
      "use CDDB; binmode STDOUT, ':utf8';"
      "my $c = CDDB->new(Host => '127.0.0.1', Port => 8880, Login => 'test', Utf8 => 1) or die;"
      "for my $d ($c->get_discs('1802d003', [0, 18000, 36000], 722)) {"
      "  my ($g, $id, $t) = @$d; print \"match $g $id $t\\n\";"
      "  my $i = $c->get_disc_details($g, $id); print \"dtitle $i->{dtitle}\\n\";"
      "  print \"track $_\\n\" for @{$i->{ttitles}}; }";
  FILE* f = std::fopen(dir.file("q.pl").c_str(), "wb");
  std::fwrite(perl.data(), 1, perl.size(), f);
  std::fclose(f);
  auto got = lines(text("perl " + dir.file("q.pl") + " 2>&1"));
  std::vector<std::string> expected = {"match rock 1802d003 Les Ondes Fixes / Marées / Hautes",
                                       "dtitle Les Ondes Fixes / Marées / Hautes", "track Titre 1 — été",
                                       "track Titre 2 — été", "track Titre 3 — été"};
  EXPECT_EQ(got, expected);
}

TEST_F(CdInterop, TrackNamesFromTheFixtureInEveryMode) {
  Image im = makeImage(dir, 0, {{300}, {150}, {75}});
  // Every line the tool writes on its error stream names the tool first.
  const std::string failed = "trelvox-cli: L'opération a échoué lors de la tentative d'accès au serveur internet freeDB. Veuillez réessayer plus tard.";
  struct Case {
    const char* mode;
    std::vector<std::string> names;
    std::string message;
  } cases[] = {
      {"exact", {"Titre 1 — été", "Titre 2 — été", "Titre 3 — été"}, ""},
      {"inexact", {"Titre 1 — été", "Titre 2 — été", "Titre 3 — été"}, ""},
      {"longline", {std::string(259 - 8, 'L'), "Titre 2 — été", "Titre 3 — été"}, ""},
      {"nomatch", {"Track 01", "Track 02", "Track 03"}, "trelvox-cli: No CDDB match found\n" + failed + "\n"},
      {"close-mid", {"Track 01", "Track 02", "Track 03"}, failed + "\n"},
      {"down", {"Track 01", "Track 02", "Track 03"}, failed + "\n"},
      {"silent", {"Track 01", "Track 02", "Track 03"}, failed + "\n"},  // after the ten-second wait
  };
  for (auto& c : cases) {
    Fixture fixture(c.mode);
    ASSERT_NE(fixture.port(), 0);
    const std::string errFile = dir.file("err.txt");
    auto out = lines(text(cli() + " cd toc " + im.cue + " --cddb " + fixture.endpoint() + " --email ann@example.org 2>" + errFile));
    std::vector<std::string> names;
    for (auto& l : out) {
      int n, s, e;
      char kind[8], len[16];
      int used = 0;
      if (std::sscanf(l.c_str(), "%d %7s %d %d %15s %n", &n, kind, &s, &e, len, &used) == 5 && used > 0) names.push_back(l.substr(used));
    }
    EXPECT_EQ(names, c.names) << c.mode;
    EXPECT_EQ(text("cat " + errFile), c.message) << c.mode;
  }
}
