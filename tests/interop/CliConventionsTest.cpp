// What every trelvox-cli command shares with sox and ffmpeg: help on standard output with exit 0,
// usage errors as one prefixed line naming the argument with exit 2, messages naming the real
// cause, write-protected targets refused, and `effect` writing every format `convert` writes
// (checked by sox and ffprobe).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "core/File.h"
#include "interop/InteropTools.h"
#include "support/Ci.h"
#include "support/TestSupport.h"

namespace {

class CliConventionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"sox", "ffprobe"})
      if (!tvtest::haveTool(tool)) {
        if (tvtest::underCi()) FAIL() << tool << " missing";
        GTEST_SKIP() << tool << " missing";
      }
    wav = dir.file("in.wav");
    ASSERT_EQ(tvtest::runCommand("sox -R -n -r 22050 -c 2 -b 16 " + wav + " synth 0.4 pinknoise gain -3 2>/dev/null"), 0);
  }
  struct Run {
    int code;
    std::string out, err;
  };
  Run cli(const std::string& args) {
    const char* exe = std::getenv("TV_CLI");
    const int code = tvtest::runCommand("cd " + dir.path() + " && " + std::string(exe ? exe : "trelvox-cli") + " " + args +
                                        " >" + dir.file("o.txt") + " 2>" + dir.file("e.txt") + " </dev/null");
    const auto o = tvtest::readFileBytes(dir.file("o.txt"));
    const auto e = tvtest::readFileBytes(dir.file("e.txt"));
    return {code, std::string(o.begin(), o.end()), std::string(e.begin(), e.end())};
  }
  std::string output(const std::string& command) {
    const std::string f = dir.file("probe.txt");
    tvtest::runCommand(command + " >" + f + " 2>/dev/null");
    const auto b = tvtest::readFileBytes(f);
    return std::string(b.begin(), b.end());
  }
  tvtest::ScratchDir dir;
  std::string wav;
};

size_t lines(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

TEST_F(CliConventionsTest, HelpAndVersionOnStandardOutput) {
  for (const char* args : {"--help", "-h", "convert --help", "effect -h", "batch --help", "batch -h"}) {
    const Run r = cli(args);
    EXPECT_EQ(r.code, 0) << args;
    EXPECT_EQ(r.out.rfind("Utilisation :\n", 0), 0u) << args;
    EXPECT_TRUE(r.err.empty()) << args << ": " << r.err;
  }
  const Run v = cli("--version");
  EXPECT_EQ(v.code, 0);
  EXPECT_EQ(v.out, "trelvox-cli 3.02\n");
}

TEST_F(CliConventionsTest, UsageErrorsAreOneLineNamingTheArgument) {
  const struct {
    const char* args;
    const char* named;  // what the line must contain
  } cases[] = {
      {"", "commande manquante"},
      {"--bogus", "option inconnue : --bogus"},
      {"frobnicate in.wav", "commande inconnue : frobnicate"},
      {"convert in.wav out.wav --bogus", "option inconnue : --bogus"},
      {"convert in.wav out.wav --bogus 3", "option inconnue : --bogus"},
      {"convert in.wav out.wav --rate", "valeur manquante après --rate"},
      {"convert in.wav", "fichier manquant"},
      {"convert in.wav a.wav b.wav", "argument en trop : b.wav"},
      {"info in.wav extra.wav", "argument en trop : extra.wav"},
      {"batch s.tvb --bogus in.wav", "option inconnue : --bogus"},
      {"batch --new s.tvb amplify:150:3", "Amplifier prend 1 valeur"},
      {"batch --new s.tvb nosuchcommand", "commande de lot inconnue : \"nosuchcommand\""},
      {"batch --new s.tvb pan:250", "hors des limites"},
      {"batch --new s.tvb channels:3", "nombre de canaux 3"},
  };
  for (const auto& c : cases) {
    const Run r = cli(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_EQ(lines(r.err), 1u) << c.args << ": " << r.err;
    EXPECT_EQ(r.err.rfind("trelvox-cli: ", 0), 0u) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << c.args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << c.args;
  }
  EXPECT_FALSE(tv::fileExists(dir.file("s.tvb")));
}

TEST_F(CliConventionsTest, FailuresNameTheirRealCause) {
  ASSERT_EQ(tvtest::runCommand("cp " + wav + " " + dir.file("locked.wav") + " && chmod a-w " + dir.file("locked.wav")), 0);
  const auto lockedBefore = tvtest::readFileBytes(dir.file("locked.wav"));
  const struct {
    const char* args;
    const char* cause;
  } cases[] = {
      {"info .", "est un dossier"},
      {"convert . out.wav", "est un dossier"},
      {"convert in.wav out.xyz", "le format \".xyz\" ne s'écrit pas"},
      {"convert in.wav out", "pas d'extension"},
      {"effect in.wav out.xyz amplify", "le format \".xyz\" ne s'écrit pas"},
      {"convert in.wav locked.wav", "protégé en écriture"},
      {"effect in.wav locked.wav amplify", "protégé en écriture"},
      {"convert in.wav nowhere/out.wav", "le dossier n'existe pas"},
  };
  for (const auto& c : cases) {
    const Run r = cli(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_EQ(r.err.rfind("trelvox-cli: ", 0), 0u) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.cause), std::string::npos) << c.args << ": " << r.err;
  }
  // Running as root lets a rename replace anything: the refusal is the program's own.
  EXPECT_EQ(tvtest::readFileBytes(dir.file("locked.wav")), lockedBefore);
  // Nothing was left behind: no temporary, no output.
  for (const std::string& name : dir.list()) EXPECT_EQ(name.find("~tv"), std::string::npos) << name;
}

// `effect` writes what `convert` writes; sox or ffprobe read each output back whole.
TEST_F(CliConventionsTest, EffectWritesEveryFormatConvertWrites) {
  const struct {
    const char* ext;
    const char* reader;  // command that prints the frame count
  } cases[] = {
      {"wav", "soxi -s"}, {"aiff", "soxi -s"}, {"au", "soxi -s"}, {"flac", "soxi -s"}, {"ogg", "soxi -s"},
      {"mp3", "ffprobe -v error -show_entries stream=channels -of default=nw=1:nk=1"},
  };
  for (const auto& c : cases) {
    const std::string out = std::string("out.") + c.ext;
    const Run convert = cli("convert in.wav conv-" + out);
    const Run effect = cli("effect in.wav " + out + " amplify AmplifyGain=50");
    if (convert.code != 0) continue;  // an encoder this machine lacks: convert says so as well
    ASSERT_EQ(effect.code, 0) << c.ext << ": " << effect.err;
    const std::string got = output(std::string(c.reader) + " " + dir.file(out));
    if (std::string(c.ext) == "mp3") {
      EXPECT_EQ(got, "2\n") << c.ext;
    } else {
      EXPECT_EQ(got, "8820\n") << c.ext;  // 0.4 s at 22050 Hz
    }
  }
}

}  // namespace

namespace {

// What the editor hands to the system's decoders is decoded natively by ffmpeg: the samples are
// ffmpeg's own 16-bit decode of the first audio stream, and a batch reads such files too.
TEST_F(CliConventionsTest, SystemDecoderFormatsReadThroughFfmpeg) {
  if (!tvtest::haveTool("ffmpeg")) {
    if (tvtest::underCi()) FAIL() << "ffmpeg missing";
    GTEST_SKIP() << "ffmpeg missing";
  }
  const struct {
    const char* name;
    const char* make;  // ffmpeg arguments after the input in.wav
  } cases[] = {
      {"a.oga", "-c:a libvorbis"},
      {"b.opus", "-c:a libopus"},
      {"c.wma", "-c:a wmav2"},
      {"d.avi", "-c:a mp2"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(tvtest::runCommand("cd " + dir.path() + " && ffmpeg -nostdin -v error -y -i in.wav " + c.make + " " + c.name), 0)
        << c.name;
    const Run r = cli(std::string("convert ") + c.name + " out.wav");
    ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
    ASSERT_EQ(tvtest::runCommand("cd " + dir.path() + " && ffmpeg -nostdin -v error -y -i " + c.name +
                                 " -map 0:a:0 -c:a pcm_s16le -f s16le ref.raw && sox out.wav -t raw got.raw"),
              0);
    const auto ref = tvtest::readFileBytes(dir.file("ref.raw"));
    EXPECT_GT(ref.size(), 10000u) << c.name;
    EXPECT_TRUE(ref == tvtest::readFileBytes(dir.file("got.raw"))) << c.name;
  }
  // A batch over them, as over any file (each name once: the outputs must not collide).
  ASSERT_EQ(cli("batch --new s.tvb amplify:50").code, 0);
  const Run batch = cli("batch s.tvb --format .wav a.oga b.opus c.wma d.avi");
  EXPECT_EQ(batch.code, 0) << batch.out << batch.err;
  for (const char* out : {"a.wav", "b.wav", "c.wav", "d.wav"}) EXPECT_TRUE(tv::fileExists(dir.file(out))) << out;
}

}  // namespace
