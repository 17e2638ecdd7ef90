// Helpers shared by the unit tests: scratch folders, a fresh block store per test, in-memory
// sources and sinks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "store/SampleStream.h"

namespace tvtest {

// Uniform white noise over [−amplitude, amplitude), interleaved, the same for the same seed.
std::vector<int32_t> noise(int32_t frames, int channels, uint32_t seed, int32_t amplitude = 524288);

// A folder under the system temporary folder, removed with everything in it when the object goes.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const;
  std::vector<std::string> list() const;  // file names, sorted

 private:
  std::string path_;
};

// A source over samples in memory (interleaved), with settable peakBound.
class VectorSource : public tv::SampleSource {
 public:
  VectorSource(int32_t rate, int channels, std::vector<int32_t> samples, int32_t peak = 0x7FFFFFFF);
  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return pos_; }
  int32_t length() override { return static_cast<int32_t>(data_.size() / channels); }
  void seek(int32_t frame) override { pos_ = frame; }

 private:
  std::vector<int32_t> data_;
  int32_t pos_ = 0;
};

// A sink that keeps everything written.
class VectorSink : public tv::SampleSink {
 public:
  VectorSink(int32_t rate, int channels) : SampleSink(rate, channels) {}
  void write(const int32_t* buffer, int32_t count) override;
  std::vector<int32_t> samples;
};

// Reads a whole source in chunks of `chunk` frames.
std::vector<int32_t> readAll(tv::SampleSource& s, int32_t chunk = 8192);
std::vector<int32_t> readFrames(tv::SampleSource& s, int32_t frames, int32_t chunk = 8192);

std::vector<uint8_t> readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// The command line that starts the test child program (tests/support/TestChild.cpp) with
// `arguments`, its path quoted as Windows programs expect.
std::string testChildCommand(const std::string& arguments);
// True while the process with this id runs (one that ended but was not reaped counts as gone).
bool processRunning(int pid);

// Runs a shell command (native tests only); returns its exit status.
int runCommand(const std::string& command);
// True when a reference tool is on PATH; when not, the calling test fails if CI is set (callers
// then skip the rest).
bool haveTool(const std::string& name);

}  // namespace tvtest

#include <gtest/gtest.h>

#include "store/Sound.h"

namespace tvtest {

// A fresh block store in a scratch folder for each test.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  ScratchDir dir;
  std::string blockFolder() const;
  // Files currently in this instance's block folder (lock file excluded).
  std::vector<std::string> blockFiles() const;
};

// A sound made of one block written through a BlockWriter.
tv::Sound soundFrom(int32_t rate, int channels, const std::vector<int32_t>& samples);
// Every sample of a sound, read through a BlockReader.
std::vector<int32_t> samplesOf(const tv::Sound& sound);
// n frames of a ramp: frame i, channel c → base + i * step + c.
std::vector<int32_t> ramp(int32_t frames, int channels, int32_t base = 0, int32_t step = 1);

}  // namespace tvtest
