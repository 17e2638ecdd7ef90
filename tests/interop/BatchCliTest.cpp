// `trelvox-cli batch` as a user runs it: scripts written by Python's struct from the byte layout,
// inputs made by sox (clipped noise with the most negative sample), outputs compared with sox
// doing the same steps; one line per file, exit codes, shards that together cover a list once.
#include <gtest/gtest.h>

#include <cstdlib>

#include "InteropTools.h"
#include "core/Path.h"
#include "formats/AudioFile.h"
#include "support/TestSupport.h"

using namespace tv;

namespace {

class BatchCliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tvtest::haveTool("sox")) GTEST_SKIP() << "sox missing";
  }
  struct Run {
    int code;
    std::string out;
  };
  Run cli(const std::string& args) {
    const char* exe = std::getenv("TV_CLI");
    const std::string file = dir.file("stdout.txt");
    const int code = tvtest::runCommand(std::string(exe ? exe : "trelvox-cli") + " batch " + args + " >" + file +
                                        " 2>" + dir.file("stderr.txt"));
    const auto bytes = tvtest::readFileBytes(file);
    return {code, std::string(bytes.begin(), bytes.end())};
  }
  std::string err() {
    const auto bytes = tvtest::readFileBytes(dir.file("stderr.txt"));
    return std::string(bytes.begin(), bytes.end());
  }
  // A script from Python struct records: "(3, '<h', 50), ...".
  std::string script(const std::string& name, const std::string& records) {
    const std::string path = dir.file(name);
    EXPECT_EQ(tvtest::runCommand("python3 -c \"import struct\nrecs=[" + records +
                                 "]\nd=bytes([0])\nfor t,f,*v in recs:\n  p=struct.pack(f,*v) if f else b''\n  "
                                 "d+=struct.pack('<ii',t,len(p))+p\nopen('" + path + "','wb').write(d)\""),
              0);
    return path;
  }
  std::string noise(const std::string& name, int seed, const std::string& effects = "gain 3") {
    const std::string f = dir.file(name);
    EXPECT_EQ(tvtest::runCommand("sox -D -R -n -r 44100 -c 2 -b 16 " + f + " synth 1.5 whitenoise " + effects +
                                 " 2>/dev/null"),
              0);
    // The most negative sample at the start (sox's 44-byte header for 16-bit stereo).
    std::vector<uint8_t> b = tvtest::readFileBytes(f);
    b[44] = 0x00;
    b[45] = 0x80;
    tvtest::writeFileBytes(f, b);
    (void)seed;
    return f;
  }
  static std::vector<int32_t> samples(const std::string& path) {
    SourceRef s = openAudioSource(path);
    return s->status == kSourceReady ? tvtest::readAll(*s) : std::vector<int32_t>{};
  }
  tvtest::ScratchDir dir;
};

// Silence at the start, then a halving and silence at the end: sox's "pad" and "vol" give the same
// samples for every file, and each file has its line.
TEST_F(BatchCliTest, FilesConvertedLikeSox) {
  const std::string s = script("s.tvb", "(1,'<i',500),(3,'<h',50),(2,'<i',250),(77,'<i',1),(-3,None)");
  std::vector<std::string> inputs = {noise("a.wav", 1), noise("b.wav", 2, "gain 3 reverse"), noise("c.wav", 3, "gain -2")};
  tvtest::runCommand("mkdir " + dir.file("out"));
  const Run r = cli(s + " --out " + dir.file("out") + " " + inputs[0] + " " + inputs[1] + " " + inputs[2]);
  ASSERT_EQ(r.code, 0) << err();
  std::string lines;
  for (const std::string& in : inputs) lines += "ok " + in + " -> " + dir.file("out/" + fileNameOf(in)) + "\n";
  EXPECT_EQ(r.out, lines);
  for (const std::string& in : inputs) {
    SCOPED_TRACE(in);
    const std::string want = dir.file("want.wav");
    ASSERT_EQ(tvtest::runCommand("sox -D -R " + in + " " + want + " pad 0.5 0 vol 0.5 pad 0 0.25 2>/dev/null"), 0);
    const auto w = samples(want), g = samples(dir.file("out/" + fileNameOf(in)));
    ASSERT_EQ(g.size(), w.size());
    ASSERT_EQ(g.size(), size_t{(66150 + 22050 + 11025) * 2});
    int64_t worst = 0;
    for (size_t i = 0; i < g.size(); ++i) worst = std::max<int64_t>(worst, std::llabs(int64_t{g[i]} - w[i]) / 16);
    EXPECT_LE(worst, 1);
  }
}

// A failing file has its line and the exit code is 2; by default the run stops there, with
// --keep-going it goes on. A shard list covers every file exactly once.
TEST_F(BatchCliTest, FailuresShardsAndUsage) {
  const std::string s = script("s.tvb", "(19,None)");  // vocal reduction: stereo only
  const std::string a = noise("a.wav", 1), c = noise("c.wav", 3);
  const std::string mono = dir.file("m.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D -R -n -r 8000 -c 1 -b 16 " + mono + " synth 0.5 whitenoise"), 0);
  const auto monoBytes = tvtest::readFileBytes(mono);
  tvtest::runCommand("mkdir " + dir.file("o"));
  const std::string out = " --out " + dir.file("o") + " ";

  Run r = cli(s + out + a + " " + mono + " " + c);
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n') + 1), "ok " + a + " -> " + dir.file("o/a.wav") + "\n");
  EXPECT_NE(r.out.find("failed " + mono + ": La commande \"Réduire la Piste Vocale\""), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(c), std::string::npos) << r.out;
  EXPECT_EQ(tvtest::readFileBytes(mono), monoBytes);

  r = cli("--keep-going " + s + out + a + " " + mono + " " + c);  // options before the script too
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.out.find("ok " + c + " -> "), std::string::npos) << r.out;

  // Shards: 0/2 and 1/2 together are the list once; a restart with --skip-existing skips all.
  const std::string list = dir.file("list.txt");
  const std::string names = a + "\n" + c + "\n";
  tvtest::writeFileBytes(list, std::vector<uint8_t>(names.begin(), names.end()));
  const std::string amp = script("amp.tvb", "(3,'<h',80)");
  tvtest::runCommand("mkdir " + dir.file("sh"));
  const std::string shOut = " --out " + dir.file("sh") + " --files-from " + list + " ";
  const Run s0 = cli(amp + shOut + "--shard 0/2"), s1 = cli(amp + shOut + "--shard 1/2");
  EXPECT_EQ(s0.code, 0);
  EXPECT_EQ(s1.code, 0);
  EXPECT_EQ(s0.out + s1.out, "ok " + a + " -> " + dir.file("sh/a.wav") + "\nok " + c + " -> " + dir.file("sh/c.wav") + "\n");
  const Run again = cli(amp + shOut + "--skip-existing");
  EXPECT_EQ(again.code, 0);
  EXPECT_EQ(again.out, "skipped " + a + " -> " + dir.file("sh/a.wav") + "\nskipped " + c + " -> " + dir.file("sh/c.wav") + "\n");

  // Usage errors: exit 2 and a line that names the problem.
  struct Bad {
    std::string args, says;
  };
  const Bad bad[] = {
      {s + " --bogus " + a, "option inconnue : --bogus"},
      {s + " --format xyz " + a, "format inconnu : \"xyz\""},
      {s + " --shard 2/2 " + a, "--shard"},
      {s + " --out " + dir.file("none") + " " + a, "n'existe pas"},
      {s, "aucun fichier"},
      {dir.file("missing.tvb") + " " + a, "ne parvient pas à ouvrir"},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.args);
    EXPECT_EQ(cli(b.args).code, 2);
    EXPECT_NE(err().find(b.says), std::string::npos) << err();
  }
}

TEST_F(BatchCliTest, PrintListsTheCommandsWithTheirSummaries) {
  const std::string s = script("p.tvb", "(3,'<h',150),(8,'<ih',300,40),(25,'<i',1),(19,None),(17,'<B',2)");
  const Run r = cli("--print " + s);
  ASSERT_EQ(r.code, 0) << err();
  EXPECT_EQ(r.out,
            "Amplifier\tGain d'Ampli (%) = 150\n"
            "Reverbération\tDurée de la Réverbération (ms) = 300, Niveau de Réverbération  (%) = 40\n"
            "Réduire la Piste Vocale\n"
            "Convertir le Canal (Mono <-> Stéréo)\tConversion du Canal = 2\n");
}

}  // namespace
