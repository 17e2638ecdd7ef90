// An audio CD burnt by the own burner onto the simulated recorder, exported as CUE/BIN, against
// independent readers: cd-info lists the tracks where the burner wrote them, and sox reading each
// track's sectors of the BIN as raw 16-bit stereo returns the input's samples exactly, padded with
// silence to whole sectors (and to 300 sectors for a 2-second track).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "InteropTools.h"
#include "cd/CdBurn.h"
#include "cd/SimulatedRecorder.h"
#include "support/TestSupport.h"

namespace {

class Borrowed final : public tv::IScsiDevice {
 public:
  explicit Borrowed(tv::IScsiDevice& d) : d_(d) {}
  bool start(const tv::ScsiCommand& c) override { return d_.start(c); }
  tv::ScsiWait wait(tv::IProgress& p, uint32_t ms, tv::ScsiOutcome& o) override { return d_.wait(p, ms, o); }
  void abortAndDrain() override { d_.abortAndDrain(); }

 private:
  tv::IScsiDevice& d_;
};

class OneRecorder final : public tv::ICdDrives {
 public:
  explicit OneRecorder(tv::SimulatedRecorder& r) : r_(r) {}
  int count() override { return 1; }
  std::unique_ptr<tv::IScsiDevice> open(int) override { return std::make_unique<Borrowed>(r_); }

 private:
  tv::SimulatedRecorder& r_;
};

// 16-bit stereo: noise over the whole range, the most negative value and full scale.
std::vector<int16_t> material(int32_t frames, uint32_t seed) {
  std::vector<int32_t> n = tvtest::noise(frames, 2, seed, 32768);
  std::vector<int16_t> v(n.size());
  for (size_t i = 0; i < n.size(); ++i) v[i] = static_cast<int16_t>(std::clamp(n[i], -32768, 32767));
  if (v.size() >= 2) {
    v[0] = -32768;
    v[1] = 32767;
  }
  return v;
}

}  // namespace

TEST(BurnInterop, TheBurntBinReadsBackThroughCdInfoAndSox) {
  for (const char* tool : {"sox", "cd-info"})
    if (!tvtest::haveTool(tool)) {
      if (std::getenv("CI")) FAIL() << tool << " missing";
      GTEST_SKIP() << tool << " missing (scripts/setup-deps.sh)";
    }
  const std::vector<std::vector<int16_t>> tracks = {material(2 * 44100, 1), material(305 * 588 + 7, 2),
                                                    material(588, 3)};
  tv::SimulatedRecorder r;
  OneRecorder drives(r);
  tv::HeadlessProgress progress;
  std::vector<tv::SourceRef> sources;
  for (const auto& t : tracks)
    sources.push_back(tv::SourceRef(new tvtest::VectorSource(44100, 2, tvtest::internalOf(t), tv::kPeakCeiling)));
  tv::BurnOutcome out = tv::burnAudioCd(drives, progress, [](uint32_t) {}, {}, std::move(sources));
  ASSERT_EQ(out.result, tv::TaskResult::Done) << out.message;
  tvtest::ScratchDir dir;
  ASSERT_TRUE(r.exportTo(dir.path()));

  const std::vector<int> starts = {0, 300, 606}, lengths = {300, 306, 300};
  std::istringstream listing(std::string([&] {
    auto b = tvtest::captureOutput("cd-info --no-device-info --no-cddb --cue-file " + dir.file("disc.cue") + " 2>/dev/null");
    return std::string(b.begin(), b.end());
  }()));
  std::vector<int> listed;
  for (std::string l; std::getline(listing, l);) {
    int number, lsn;
    char type[16];
    if (std::sscanf(l.c_str(), " %d: %*d:%*d:%*d %d %15s", &number, &lsn, type) == 3 && std::string(type) == "audio")
      listed.push_back(lsn);
  }
  EXPECT_EQ(listed, starts);

  for (size_t i = 0; i < tracks.size(); ++i) {
    SCOPED_TRACE(i + 1);
    char command[512];
    std::snprintf(command, sizeof command,
                  "sox -t raw -r 44100 -e signed-integer -b 16 -c 2 -L '%s' -t raw -e signed-integer -b 16 -L - "
                  "trim %ds %ds 2>/dev/null",
                  dir.file("disc.bin").c_str(), starts[i] * 588, lengths[i] * 588);
    std::vector<int16_t> got = tvtest::s16FromBytes(tvtest::captureOutput(command));
    std::vector<int16_t> want = tracks[i];
    want.resize(size_t(lengths[i]) * 588 * 2, 0);
    EXPECT_TRUE(got == want) << "sox read " << got.size() << " samples, " << want.size() << " expected";
  }
}
