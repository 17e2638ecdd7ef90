#include <gtest/gtest.h>
#include "support/Ci.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#ifdef _WIN32
#include <windows.h>
#else
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

namespace tvtest {

std::vector<int32_t> noise(int32_t frames, int channels, uint32_t seed, int32_t amplitude) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> d(-amplitude, amplitude - 1);
  std::vector<int32_t> v(static_cast<size_t>(frames) * channels);
  for (auto& s : v) s = d(rng);
  return v;
}


namespace {
std::atomic<int> scratchCounter{0};
}

ScratchDir::ScratchDir() {
  std::random_device rd;
  for (;;) {
    fs::path p = fs::temp_directory_path() /
                 ("tvtest-" + std::to_string(rd() % 100000000) + "-" + std::to_string(scratchCounter++));
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      path_ = p.string();
      return;
    }
  }
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string ScratchDir::file(const std::string& name) const { return (fs::path(path_) / name).string(); }

std::vector<std::string> ScratchDir::list() const {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(path_)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

VectorSource::VectorSource(int32_t rate, int ch, std::vector<int32_t> samples, int32_t peak)
    : SampleSource(rate, ch, peak), data_(std::move(samples)) {}

void VectorSource::read(int32_t* buffer, int32_t count) {
  const int ch = channels;
  const int64_t frames = static_cast<int64_t>(data_.size() / ch);
  for (int32_t i = 0; i < count; ++i) {
    int64_t f = static_cast<int64_t>(pos_) + i;
    for (int c = 0; c < ch; ++c) buffer[i * ch + c] = (f >= 0 && f < frames) ? data_[f * ch + c] : 0;
  }
  pos_ += count;
}

void VectorSink::write(const int32_t* buffer, int32_t count) {
  samples.insert(samples.end(), buffer, buffer + static_cast<size_t>(count) * channels);
  framesWritten += count;
}

std::vector<int32_t> readFrames(tv::SampleSource& s, int32_t frames, int32_t chunk) {
  std::vector<int32_t> out(static_cast<size_t>(frames) * s.channels);
  int32_t done = 0;
  while (done < frames) {
    int32_t n = std::min(chunk, frames - done);
    s.read(out.data() + static_cast<size_t>(done) * s.channels, n);
    done += n;
  }
  return out;
}

std::vector<int32_t> readAll(tv::SampleSource& s, int32_t chunk) {
  return readFrames(s, std::max(0, s.length() - s.position()), chunk);
}

std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

int runCommand(const std::string& command) {
  int rc = std::system(command.c_str());
#ifdef _WIN32
  return rc;
#else
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
#endif
}

std::string testChildCommand(const std::string& arguments) {
  std::string path = TV_TEST_CHILD;
#ifdef _WIN32
  for (char& c : path)
    if (c == '/') c = '\\';
#endif
  return "\"" + path + "\" " + arguments;
}

bool processRunning(int pid) {
#ifdef _WIN32
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  if (!h) return false;
  const bool running = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return running;
#else
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return false;
  const size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return false;
  const char state = text[close + 2];
  return state != 'Z' && state != 'X';
#endif
}

bool haveTool(const std::string& name) {
  if (runCommand("command -v " + name + " >/dev/null 2>&1") == 0) return true;
  // The test script installs every reference tool: in CI a missing one is a failure, not a skip.
  if (tvtest::underCi()) ADD_FAILURE() << name << " is not installed";
  return false;
}

}  // namespace tvtest

#include "store/BlockStore.h"
#include "store/BlockStreams.h"

namespace tvtest {

void StoreTest::SetUp() {
  std::string error;
  ASSERT_TRUE(tv::blockStore().open(dir.path(), &error)) << error;
}

void StoreTest::TearDown() { tv::purgeWorkingFolder(); }

std::string StoreTest::blockFolder() const { return tv::blockStore().folder(); }

std::vector<std::string> StoreTest::blockFiles() const {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(fs::u8path(blockFolder()))) {
    std::string n = e.path().filename().string();
    if (n != "instance.lock") names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

tv::Sound soundFrom(int32_t rate, int channels, const std::vector<int32_t>& samples) {
  tv::Sound s;
  {
    tv::SinkRef w = tv::openBlockWriter(s, rate, channels);
    w->write(samples.data(), static_cast<int32_t>(samples.size() / channels));
  }
  return s;
}

std::vector<int32_t> samplesOf(const tv::Sound& sound) {
  tv::SourceRef r = tv::openBlockReader(sound);
  return readAll(*r);
}

std::vector<int32_t> ramp(int32_t frames, int channels, int32_t base, int32_t step) {
  std::vector<int32_t> v(static_cast<size_t>(frames) * channels);
  for (int32_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) v[static_cast<size_t>(i) * channels + c] = base + i * step + c;
  return v;
}

}  // namespace tvtest
