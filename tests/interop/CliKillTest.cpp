// trelvox-cli killed (SIGKILL, no chance to clean up) at spread moments of a conversion onto an
// existing file, each time followed by one more conversion into the same folder: the target is
// always the old file or the whole new one, and no temporary stays behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TestSupport.h"

using tvtest::ScratchDir;

namespace {

std::string cliPath() {
  const char* exe = std::getenv("TV_CLI");
  return exe ? exe : "trelvox-cli";
}

pid_t startConvert(const std::string& in, const std::string& out) {
  const std::string exe = cliPath();
  const pid_t child = fork();
  if (child == 0) {
    execlp(exe.c_str(), exe.c_str(), "convert", in.c_str(), out.c_str(), "--rate", "48000", "--format", "pcm24",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

int waitFor(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

std::vector<std::string> temporaries(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("~tv", 0) == 0) found.push_back(name);
  }
  return found;
}

}  // namespace

TEST(CliKill, KilledConversionsLeaveNoTemporaryAndNoTornTarget) {
  if (!tvtest::haveTool("sox")) GTEST_SKIP();
  ScratchDir dir;
  const std::string in = dir.file("long.wav"), small = dir.file("small.wav");
  ASSERT_EQ(tvtest::runCommand("sox -D -R -n -r 44100 -c 2 -b 16 " + in + " synth 40 whitenoise gain 6 2>/dev/null"), 0);
  ASSERT_EQ(tvtest::runCommand("sox -D -R -n -r 8000 -c 1 -b 16 " + small + " synth 0.5 whitenoise 2>/dev/null"), 0);
  ScratchDir out;
  const std::string target = out.file("out.wav"), other = out.file("other.wav");
  // The whole new file, made once elsewhere, and the old one the kills convert over.
  ScratchDir ref;
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(waitFor(startConvert(in, ref.file("out.wav"))), 0);
  const auto whole = std::chrono::steady_clock::now() - started;  // spreads the kills; never asserted
  const std::vector<uint8_t> fresh = tvtest::readFileBytes(ref.file("out.wav"));
  ASSERT_FALSE(fresh.empty());
  ASSERT_EQ(tvtest::runCommand("cp " + small + " " + target), 0);
  const std::vector<uint8_t> old = tvtest::readFileBytes(target);

  const auto step = std::chrono::duration_cast<std::chrono::microseconds>(whole).count() / 20;
  int killedMidway = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const pid_t child = startConvert(in, target);
    usleep(static_cast<useconds_t>(step * round + 1000));
    kill(child, SIGKILL);
    const int status = waitFor(child);
    if (WIFSIGNALED(status)) ++killedMidway;
    // One more conversion into the same folder clears what the killed one left.
    ASSERT_EQ(waitFor(startConvert(small, other)), 0);
    EXPECT_EQ(temporaries(out.path()), std::vector<std::string>{});
    const std::vector<uint8_t> now = tvtest::readFileBytes(target);
    EXPECT_TRUE(now == old || now == fresh) << now.size() << " bytes";
    if (now == fresh) tvtest::writeFileBytes(target, old);
  }
  EXPECT_GT(killedMidway, 10);  // the loop did kill conversions under way
}
