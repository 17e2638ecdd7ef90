// trelvox-cli --component NAME=PATH: where a codec program is, for one run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/TestSupport.h"

using tvtest::ScratchDir;

namespace {

struct CliRun {
  int code;
  std::string err;
};

CliRun cli(const ScratchDir& dir, const std::string& args) {
  const char* exe = std::getenv("TV_CLI");
  const std::string e = dir.file("stderr.txt");
  const int code =
      tvtest::runCommand(std::string(exe ? exe : "trelvox-cli") + " " + args + " >" + dir.file("out.txt") + " 2>" + e);
  auto err = tvtest::readFileBytes(e);
  return {code, std::string(err.begin(), err.end())};
}

}  // namespace

TEST(CliComponent, OverridesAreTakenAnywhereAndCheckedFirst) {
  ScratchDir dir;
  const std::string wav = dir.file("in.wav");
  // 4 frames of 16-bit mono PCM.
  tvtest::writeFileBytes(wav, {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1,
                               0, 1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 8, 0, 0,
                               0, 1, 0, 2, 0, 3, 0, 4, 0});
  const std::string program = dir.file("my-flac");
  tvtest::writeFileBytes(program, {'#', '!'});
  CliRun ok = cli(dir, "--component flacdec=" + program + " info " + wav + " --component oggdec=" + program);
  EXPECT_EQ(ok.code, 0) << ok.err;

  struct Case {
    std::string args;
    std::string message;
  } bad[] = {
      {"info " + wav + " --component flacdec", "Valeur invalide pour --component : \"flacdec\""},
      {"--component =" + program + " info " + wav, "NOM=CHEMIN attendu"},
      {"--component flacdec= info " + wav, "NOM=CHEMIN attendu"},
      {"info " + wav + " --component", "Valeur invalide pour --component"},
      {"--component flacdec=" + dir.file("absent") + " info " + wav, "« " + dir.file("absent") + " » est introuvable"},
  };
  for (const Case& c : bad) {
    CliRun r = cli(dir, c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
}
