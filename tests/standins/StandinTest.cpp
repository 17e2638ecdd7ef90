// The codec stand-ins run as programs: what they write for each command line, what they record,
// and the failure behaviours the load and save tests ask of them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("tv-standins-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Runs "<env> <program> <arguments>" through the shell; returns the exit code.
  static int run(const std::string& program, const std::string& arguments, const std::string& env = "") {
    const std::string command = env + " '" + std::string(TV_STANDIN_DIR) + "/" + program + "' " + arguments +
                                " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static Bytes read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  static std::string text(const std::string& file) {
    Bytes b = read(file);
    return std::string(b.begin(), b.end());
  }
  static void write(const std::string& file, const Bytes& bytes) {
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
  }
  static void writeText(const std::string& file, const std::string& s) { write(file, Bytes(s.begin(), s.end())); }

  fs::path dir_;
};

void le(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A canonical 16-bit PCM WAV file, laid out by hand.
Bytes wav(uint32_t rate, unsigned channels, const Bytes& data) {
  Bytes b;
  for (char c : std::string("RIFF")) b.push_back(c);
  le(b, 36 + static_cast<uint32_t>(data.size()), 4);
  for (char c : std::string("WAVEfmt ")) b.push_back(c);
  le(b, 16, 4);
  le(b, 1, 2);
  le(b, channels, 2);
  le(b, rate, 4);
  le(b, rate * channels * 2, 4);
  le(b, channels * 2, 2);
  le(b, 16, 2);
  for (char c : std::string("data")) b.push_back(c);
  le(b, static_cast<uint32_t>(data.size()), 4);
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

// Samples that reach every byte value, the most negative sample included.
Bytes pcm(size_t bytes) {
  Bytes b(bytes);
  for (size_t i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>((i * 151 + i / 256) & 0xFF);
  if (bytes >= 2) b[0] = 0x00, b[1] = 0x80;
  return b;
}

TEST_F(StandinTest, AacEncoderOutputDecodesToTheSamePcmWithTheFormatItWasTold) {
  const Bytes samples = pcm(4 * 3000);
  write(path("in.raw"), samples);
  ASSERT_EQ(run("aacenc", "-C 2 -R 22050 -q 100 --no-tns -X - -o '" + path("a.m4a") + "' < '" + path("in.raw") + "'"),
            0);
  ASSERT_EQ(run("aacdec", "-d  -o '" + path("out.wav") + "' '" + path("a.m4a") + "'"), 0);
  EXPECT_EQ(read(path("out.wav")), wav(22050, 2, samples));
}

TEST_F(StandinTest, AmrEncoderTakesAnEightKilohertzMonoWavAndItsDecoderGivesTheBareSamples) {
  const Bytes samples = pcm(2 * 1601);
  write(path("in.wav"), wav(8000, 1, samples));
  ASSERT_EQ(run("amrenc", "MR74 '" + path("in.wav") + "' '" + path("a.amr") + "'"), 0);
  ASSERT_EQ(run("amrdec", "'" + path("a.amr") + "' '" + path("a.raw") + "'"), 0);
  EXPECT_EQ(read(path("a.raw")), samples);
  // Any other format is refused, as by a real AMR encoder.
  write(path("cd.wav"), wav(44100, 2, samples));
  EXPECT_EQ(run("amrenc", "MR122 '" + path("cd.wav") + "' '" + path("b.amr") + "'"), 1);
  EXPECT_FALSE(fs::exists(path("b.amr")));
}

TEST_F(StandinTest, DecodersCopyAWavFileGivenUnderTheirExtension) {
  // An odd-sized chunk before the data, as other writers leave them.
  Bytes file = wav(11025, 1, pcm(2 * 777));
  file.insert(file.begin() + 36, {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});
  file[4] += 12;
  struct Case {
    const char* program;
    const char* source;
    std::string arguments;
  };
  const Case cases[] = {
      {"shndec", "s.shn", "-x '" + path("s.shn") + "' '" + path("s.wav") + "'"},
      {"actdec", "s.act", "'" + path("s.act") + "' '" + path("s.wav") + "'"},
      {"aacdec", "s.aac", "-d -o '" + path("s.wav") + "' '" + path("s.aac") + "'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    write(path(c.source), file);
    fs::remove(path("s.wav"));
    ASSERT_EQ(run(c.program, c.arguments), 0);
    EXPECT_EQ(read(path("s.wav")), file);
  }
  write(path("s.amr"), file);
  ASSERT_EQ(run("amrdec", "'" + path("s.amr") + "' '" + path("s.raw") + "'"), 0);
  EXPECT_EQ(read(path("s.raw")), pcm(2 * 777));
}

TEST_F(StandinTest, TheRecordNamesTheArgumentsAndWhatCameOnStandardInput) {
  writeText(path("in.raw"), "foobar");  // FNV-1a (64 bits) of "foobar" is 85944171f73967e8
  ASSERT_EQ(run("aacenc", "-C 1 -R 8000 -b 64 --mpeg-vers 2 -X - -o '" + path("x.aac") + "' < '" + path("in.raw") + "'"),
            0);
  const std::string log = text(path("x.aac") + ".standin.log");
  EXPECT_EQ(log, "program aacenc\narg -C\narg 1\narg -R\narg 8000\narg -b\narg 64\narg --mpeg-vers\narg 2\narg -X\n"
                 "arg -\narg -o\narg " + path("x.aac") + "\nmode ok\ninput-bytes 6\n"
                 "input-fnv1a64 85944171f73967e8\nexit 0\n");
  // TV_STANDIN_LOG gathers the runs of every program in one file.
  write(path("s.shn"), wav(8000, 1, pcm(20)));
  ASSERT_EQ(run("shndec", "-x '" + path("s.shn") + "' '" + path("s.wav") + "'", "TV_STANDIN_LOG='" + path("all.log") + "'"), 0);
  ASSERT_EQ(run("actdec", "'" + path("s.shn") + "' '" + path("t.wav") + "'", "TV_STANDIN_LOG='" + path("all.log") + "'"), 0);
  const std::string all = text(path("all.log"));
  EXPECT_NE(all.find("program shndec\narg -x\n"), std::string::npos) << all;
  EXPECT_NE(all.find("program actdec\n"), std::string::npos) << all;
  size_t inputs = 0;
  for (size_t at = all.find("input-bytes 64\n"); at != std::string::npos; at = all.find("input-bytes 64\n", at + 1))
    ++inputs;
  EXPECT_EQ(inputs, 2u) << all;
}

TEST_F(StandinTest, CommandLinesTheProgramsWouldNotTakeExitWithTwo) {
  write(path("in.raw"), pcm(16));
  const std::string in = " < '" + path("in.raw") + "'";
  EXPECT_EQ(run("aacenc", "-C 2 -R 44100 - " + in), 2);                                  // no output
  EXPECT_EQ(run("aacenc", "-C 2 -R 44100 -b 128 -q 100 - -o '" + path("o") + "'" + in), 2);  // both modes
  EXPECT_EQ(run("aacenc", "-C 2 -R 44100 -x - -o '" + path("o") + "'" + in), 2);             // unknown option
  EXPECT_EQ(run("amrenc", "MR80 '" + path("in.raw") + "' '" + path("o") + "'"), 2);
  EXPECT_EQ(run("shndec", "'" + path("in.raw") + "' '" + path("o") + "'"), 2);
  EXPECT_EQ(run("amrdec", "'" + path("in.raw") + "'"), 2);
  EXPECT_FALSE(fs::exists(path("o")));
}

TEST_F(StandinTest, FailureModesFromTheEnvironmentOrTheSourceFile) {
  const Bytes source = wav(8000, 1, pcm(400));
  write(path("s.shn"), source);
  const std::string args = "-x '" + path("s.shn") + "' '" + path("s.wav") + "'";
  struct Case {
    std::string env;
    int exit;
    bool exists;
    size_t size;
  };
  const Case cases[] = {
      {"TV_STANDIN_MODE=fail", 1, false, 0},
      {"TV_STANDIN_MODE_SHNDEC=fail", 1, false, 0},
      {"TV_STANDIN_MODE=empty", 0, false, 0},
      {"TV_STANDIN_MODE=zero", 0, true, 0},
      {"TV_STANDIN_MODE=garbage", 0, true, 10},
      {"TV_STANDIN_MODE=truncated", 0, true, source.size() / 2},
      {"TV_STANDIN_MODE=fail-after-output", 1, true, source.size()},
      {"TV_STANDIN_MODE_AACDEC=fail", 0, true, source.size()},  // another program's switch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    fs::remove(path("s.wav"));
    EXPECT_EQ(run("shndec", args, c.env), c.exit);
    ASSERT_EQ(fs::exists(path("s.wav")), c.exists);
    if (c.exists) {
      EXPECT_EQ(fs::file_size(path("s.wav")), c.size);
    }
  }
  writeText(path("bad.act"), "TVSTANDIN-fail\n");
  fs::remove(path("s.wav"));
  EXPECT_EQ(run("actdec", "'" + path("bad.act") + "' '" + path("s.wav") + "'"), 1);
  EXPECT_FALSE(fs::exists(path("s.wav")));
  // Neither a stand-in container nor a WAV file.
  writeText(path("junk.act"), "junk");
  EXPECT_EQ(run("actdec", "'" + path("junk.act") + "' '" + path("s.wav") + "'"), 1);
  EXPECT_FALSE(fs::exists(path("s.wav")));
}

TEST_F(StandinTest, ASlowDecoderStillWritesItsOutput) {
  const Bytes source = wav(8000, 1, pcm(400));
  write(path("s.act"), source);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run("actdec", "'" + path("s.act") + "' '" + path("s.wav") + "'", "TV_STANDIN_DELAY_MS=400"), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  EXPECT_EQ(read(path("s.wav")), source);
}

TEST_F(StandinTest, AHangingEncoderNeitherReadsNorWritesUntilItGivesUp) {
  const auto start = std::chrono::steady_clock::now();
  // A pipe the encoder never reads: the writer would block if the pipe filled up.
  EXPECT_EQ(run("aacenc", "-C 2 -R 44100 -q 100 -X - -o '" + path("h.aac") + "' < /dev/zero",
                "TV_STANDIN_MODE=hang TV_STANDIN_HANG_SECONDS=1"),
            1);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_FALSE(fs::exists(path("h.aac")));
  const std::string log = text(path("h.aac") + ".standin.log");
  EXPECT_NE(log.find("mode hang\nexit 1\n"), std::string::npos) << log;
}

}  // namespace
