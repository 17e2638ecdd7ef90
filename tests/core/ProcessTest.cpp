// Child processes: the splitting of Windows command lines, and the runner the codec programs go
// through, driven with the test child program (tests/support/TestChild.cpp).
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/File.h"
#include "core/Process.h"
#include "support/CommandLineCases.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;
using tvtest::testChildCommand;

namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// The process id the child wrote into `pidFile`, once it has; 0 after ten seconds without.
int waitForPid(const std::string& pidFile) {
  for (int i = 0; i < 1000; ++i) {
    std::vector<uint8_t> bytes = tvtest::readFileBytes(pidFile);
    if (!bytes.empty()) return std::stoi(std::string(bytes.begin(), bytes.end()));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

// Feeds all of `data` to the child, as an encoder sink does: slices of at most 100 ms.
bool writeAll(ChildProcess& child, const std::vector<uint8_t>& data) {
  size_t done = 0;
  for (int stalls = 0; done < data.size() && stalls < 200;) {
    const int64_t n = child.writeInput(data.data() + done, std::min<size_t>(data.size() - done, 50000), 100);
    if (n < 0) return false;
    stalls = n == 0 ? stalls + 1 : 0;
    done += static_cast<size_t>(n);
  }
  return done == data.size();
}

}  // namespace

TEST(SplitCommandLine, SplitsAsWindowsProgramsDo) {
  for (const tvtest::CommandLineCase& c : tvtest::commandLineCases())
    EXPECT_EQ(splitCommandLine(c.line), c.args) << c.line;
  EXPECT_TRUE(splitCommandLine("").empty());
}

TEST(SplitCommandLine, ProgramNameIsTheFileWithoutFolderOrExe) {
  EXPECT_EQ(programName(R"("C:\Program Files\Codecs\oggdec.EXE" -o "a" "b")"), "oggdec");
  EXPECT_EQ(programName(R"("/usr/bin/flac" --channels=2)"), "flac");
  EXPECT_EQ(programName("lame -r"), "lame");
  EXPECT_EQ(programName(R"("C:\x\.exe")"), ".exe");
}

TEST(ChildProcess, ExitCodesComeBack) {
  for (int code : {0, 1, 3, 255}) {
    std::string error;
    std::unique_ptr<ChildProcess> child = startProcess(testChildCommand("exit " + std::to_string(code)), {}, &error);
    ASSERT_TRUE(child) << error;
    ASSERT_TRUE(child->wait(20000));
    EXPECT_EQ(child->exitCode(), code);
    EXPECT_TRUE(child->wait(0));  // stays ended
  }
}

TEST(ChildProcess, InputBytesArriveExactly) {
  ScratchDir dir;
  const std::string out = dir.file("copied.bin");
  // Every byte value, text-mode traps (CR LF, 0x1A) included, well beyond the pipe's capacity.
  std::vector<uint8_t> data(3 * 1024 * 1024 + 17);
  std::mt19937 random(7);
  for (uint8_t& b : data) b = static_cast<uint8_t>(random());
  const uint8_t traps[] = {'\r', '\n', 0x1A, 0, '\n', '\r', 0x1A};
  std::copy(std::begin(traps), std::end(traps), data.begin());
  std::copy(std::begin(traps), std::end(traps), data.end() - 7);

  ProcessOptions options;
  options.pipeInput = true;
  std::string error;
  std::unique_ptr<ChildProcess> child = startProcess(testChildCommand("copy " + quoted(out) + " 5"), options, &error);
  ASSERT_TRUE(child) << error;
  ASSERT_TRUE(writeAll(*child, data));
  child->closeInput();
  ASSERT_TRUE(child->wait(30000));
  EXPECT_EQ(child->exitCode(), 5);
  EXPECT_TRUE(tvtest::readFileBytes(out) == data);
}

TEST(ChildProcess, WritesGiveUpOnAChildThatNeverReadsAndTerminateEndsIt) {
  ScratchDir dir;
  const std::string pidFile = dir.file("pid.txt");
  ProcessOptions options;
  options.pipeInput = true;
  std::string error;
  std::unique_ptr<ChildProcess> child =
      startProcess(testChildCommand("sleep 60000 " + quoted(pidFile)), options, &error);
  ASSERT_TRUE(child) << error;
  const int pid = waitForPid(pidFile);
  ASSERT_NE(pid, 0);
  EXPECT_TRUE(tvtest::processRunning(pid));

  // The pipe and its buffers fill up; then a write returns empty-handed after its time-out.
  std::vector<uint8_t> block(65536, 0x55);
  int64_t taken = 0, total = 0;
  int calls = 0;
  auto slowest = std::chrono::steady_clock::duration::zero();
  do {
    const auto start = std::chrono::steady_clock::now();
    taken = child->writeInput(block.data(), block.size(), 200);
    slowest = std::max(slowest, std::chrono::steady_clock::now() - start);
    ASSERT_GE(taken, 0);
    total += taken;
  } while (taken > 0 && ++calls < 1000);
  EXPECT_EQ(taken, 0);
  EXPECT_LT(total, int64_t{16} << 20);
  EXPECT_LT(slowest, std::chrono::seconds(10));  // never blocked beyond its time-out
  EXPECT_FALSE(child->wait(50));

  child->terminate();
  ASSERT_TRUE(child->wait(10000));
  EXPECT_FALSE(tvtest::processRunning(pid));
  // Writing into the pipe of a child that has gone reports the broken pipe (and does not end us).
  int64_t after = 0;
  for (int i = 0; i < 50 && after >= 0; ++i) after = child->writeInput(block.data(), block.size(), 100);
  EXPECT_EQ(after, -1);
}

TEST(ChildProcess, DestroyingTheObjectEndsAChildStillRunning) {
  ScratchDir dir;
  const std::string pidFile = dir.file("pid.txt");
  std::string error;
  int pid = 0;
  {
    std::unique_ptr<ChildProcess> child = startProcess(testChildCommand("sleep 60000 " + quoted(pidFile)), {}, &error);
    ASSERT_TRUE(child) << error;
    pid = waitForPid(pidFile);
    ASSERT_NE(pid, 0);
    EXPECT_TRUE(tvtest::processRunning(pid));
  }
  EXPECT_FALSE(tvtest::processRunning(pid));
}

TEST(ChildProcess, AProgramThatIsNotThereIsNamed) {
  ScratchDir dir;
  std::string error;
  EXPECT_FALSE(startProcess(quoted(dir.file("nothing-here.exe")) + " -d", {}, &error));
  EXPECT_NE(error.find("« nothing-here »"), std::string::npos) << error;
  EXPECT_NE(error.find("introuvable"), std::string::npos) << error;
  // A file that is no program.
  const std::string text = dir.file("notes.txt");
  tvtest::writeFileBytes(text, {'h', 'i', '\n'});
  EXPECT_FALSE(startProcess(quoted(text), {}, &error));
  EXPECT_NE(error.find("« notes.txt »"), std::string::npos) << error;
}

#ifndef _WIN32
TEST(ChildProcess, NativeChildrenReadNothingAndTerminateTakesTheirOwnChildren) {
  ScratchDir dir;
  // Without a pipe the input is empty: a program reading it ends at once.
  const std::string out = dir.file("empty.bin");
  std::unique_ptr<ChildProcess> reader = startProcess(testChildCommand("copy " + quoted(out)), {}, nullptr);
  ASSERT_TRUE(reader);
  ASSERT_TRUE(reader->wait(20000));
  EXPECT_EQ(reader->exitCode(), 0);
  EXPECT_TRUE(fileExists(out));
  EXPECT_TRUE(tvtest::readFileBytes(out).empty());

  // A script that started a program of its own: terminate ends both.
  const std::string pidFile = dir.file("pid.txt");
  std::unique_ptr<ChildProcess> script = startProcess(
      "/bin/sh -c \"sleep 60 & echo $! > '" + pidFile + "'; wait\"", {}, nullptr);
  ASSERT_TRUE(script);
  const int pid = waitForPid(pidFile);
  ASSERT_NE(pid, 0);
  EXPECT_TRUE(tvtest::processRunning(pid));
  script->terminate();
  ASSERT_TRUE(script->wait(10000));
  for (int i = 0; i < 500 && tvtest::processRunning(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_FALSE(tvtest::processRunning(pid));
}
#endif
