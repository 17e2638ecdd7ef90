// The DirectX host's filter stream against a media object in memory: the 16-bit conversions, the
// types each run sets, the in-place and input/output paths, the copy bounds and the failures.
#include <gtest/gtest.h>

#include <climits>

#include "pipeline/Pump.h"
#include "plugins/DmoFilter.h"
#include "plugins/FakeDmo.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::FakeDmo;

namespace {

struct PumpOutcome {
  TaskResult result;
  std::vector<int32_t> samples;
};

PumpOutcome pumpThrough(IDmo& dmo, int32_t rate, int channels, const std::vector<int32_t>& in) {
  SourceRef filter = makeSource<DmoFilter>(makeSource<tvtest::VectorSource>(rate, channels, in, kPeakCeiling), dmo);
  auto* sink = new tvtest::VectorSink(rate, channels);
  SinkRef sinkRef(sink);
  HeadlessProgress progress;
  const TaskResult r = pumpStream("DirectX", filter, sinkRef, progress);
  return {r, sink->samples};
}

// What halving on the 16-bit grid gives for an internal sample.
int32_t halvedOnGrid(int32_t v) { return dmoSampleOut(static_cast<int16_t>(dmoSampleIn(v) >> 1)); }

}  // namespace

TEST(DmoConversion, SixteenBitsEachWayRoundedAndSaturated) {
  struct Case {
    int32_t in;
    int16_t out;
  } cases[] = {
      {0, 0}, {7, 0}, {8, 1}, {-8, 0}, {-9, -1}, {16, 1}, {-16, -1},
      {32767 * 16, 32767}, {-32768 * 16, -32768},
      {kFullScale, 32767},            // a 24-bit document's full scale would wrap to −32768 unsaturated
      {kFullScale * 2, 32767}, {-kFullScale * 2, -32768},
      {INT_MAX, 32767}, {INT_MIN, -32768},
  };
  for (const Case& c : cases) EXPECT_EQ(dmoSampleIn(c.in), c.out) << c.in;
  EXPECT_EQ(dmoSampleOut(32767), kPeakCeiling);
  EXPECT_EQ(dmoSampleOut(-32768), -kFullScale);
}

TEST(DmoConversion, PcmRecordOfTheSource) {
  const DmoPcmType stereo = dmoPcmType(44100, 2);
  EXPECT_EQ(stereo.formatTag, 1);
  EXPECT_EQ(stereo.bitsPerSample, 16);
  EXPECT_EQ(stereo.channels, 2);
  EXPECT_EQ(stereo.samplesPerSecond, 44100u);
  EXPECT_EQ(stereo.blockAlign, 4);
  EXPECT_EQ(stereo.averageBytesPerSecond, 176400u);
  const DmoPcmType mono = dmoPcmType(8000, 1);
  EXPECT_EQ(mono.blockAlign, 2);
  EXPECT_EQ(mono.averageBytesPerSecond, 16000u);
}

// A whole file of pink noise through each path, in as many blocks as the pump makes (a short last
// one), and through output answered in pieces that do not fall on frame boundaries.
TEST(DmoFilter, HalvesPinkNoiseWithinOneStepThroughEveryPath) {
  struct Path {
    const char* name;
    bool inPlace;
    size_t piece;
  } paths[] = {{"in place", true, 0}, {"input/output", false, 0}, {"output in odd pieces", false, 1001},
               {"output a few bytes at a time", false, 7}};
  for (int channels : {1, 2}) {
    const auto in = tvtest::pinkNoise16(3 * 8192 + 777, channels, 11);
    for (const Path& p : paths) {
      FakeDmo dmo;
      dmo.inPlace = p.inPlace;
      dmo.outputPiece = p.piece;
      const PumpOutcome o = pumpThrough(dmo, 44100, channels, in);
      ASSERT_EQ(o.result, TaskResult::Done) << p.name;
      ASSERT_EQ(o.samples.size(), in.size()) << p.name;
      for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(o.samples[i], halvedOnGrid(in[i])) << p.name << " " << i;
        ASSERT_LE(std::abs(o.samples[i] - in[i] / 2), 16) << p.name << " " << i;  // one 16-bit step
      }
      ASSERT_EQ(dmo.prepared.size(), 1u);
      EXPECT_EQ(dmo.prepared[0], dmoPcmType(44100, channels));
      if (p.inPlace) EXPECT_EQ(dmo.inputCalls, 0);
      else EXPECT_EQ(dmo.inPlaceCalls, 0);
    }
  }
}

// An object kept between runs (the editor creates each class once) gets its types again on every
// run: here a mono 22050 Hz run after a stereo 44100 Hz one.
TEST(DmoFilter, ACachedObjectIsPreparedAgainForEachRun) {
  FakeDmo dmo;
  ASSERT_EQ(pumpThrough(dmo, 44100, 2, tvtest::noise(1000, 2, 1, 100000)).result, TaskResult::Done);
  ASSERT_EQ(pumpThrough(dmo, 22050, 1, tvtest::noise(1000, 1, 2, 100000)).result, TaskResult::Done);
  ASSERT_EQ(dmo.prepared.size(), 2u);
  EXPECT_EQ(dmo.prepared[1], dmoPcmType(22050, 1));
}

// Output that does not match the input in size: more is cut at the block's end (the rest of the
// block is not overrun and the next block starts with its own samples), less leaves silence where
// the object gave nothing, never the input that was in the buffer.
TEST(DmoFilter, OutputCopiesStayWithinTheBlock) {
  const int32_t frames = 2 * 8192 + 100;
  const auto in = tvtest::pinkNoise16(frames, 2, 5);
  {
    FakeDmo dmo;
    dmo.inPlace = false;
    dmo.outputShift = 4 * 100 + 2;  // a hundred frames and a half too many
    dmo.outputPiece = 3000;
    const PumpOutcome o = pumpThrough(dmo, 44100, 2, in);
    ASSERT_EQ(o.result, TaskResult::Done);
    for (size_t i = 0; i < in.size(); ++i) ASSERT_EQ(o.samples[i], halvedOnGrid(in[i])) << i;
  }
  {
    FakeDmo dmo;
    dmo.inPlace = false;
    dmo.outputShift = -(4 * 10 + 2);  // each block's last ten frames and a half missing
    const PumpOutcome o = pumpThrough(dmo, 44100, 2, in);
    ASSERT_EQ(o.result, TaskResult::Done);
    for (int32_t f = 0; f < frames; ++f) {
      const int32_t inBlock = f % 8192;
      const int32_t blockLength = f >= 2 * 8192 ? 100 : 8192;
      for (int c = 0; c < 2; ++c) {
        const size_t i = size_t(f) * 2 + c;
        const bool missing = inBlock >= blockLength - 11 && !(inBlock == blockLength - 11 && c == 0);
        ASSERT_EQ(o.samples[i], missing ? 0 : halvedOnGrid(in[i])) << f << " " << c;
      }
    }
  }
}

// Every way an object can fail makes the run fail: the copy loop reports it, so the command shows
// its message and keeps the document.
TEST(DmoFilter, AFailingObjectFailsTheRun) {
  struct Case {
    const char* name;
    void (*arrange)(FakeDmo&);
  } cases[] = {
      {"types refused", [](FakeDmo& d) { d.failPrepare = true; }},
      {"in place, second block", [](FakeDmo& d) { d.failInPlaceAt = 1; }},
      {"input, first block", [](FakeDmo& d) { d.inPlace = false; d.failInputAt = 0; }},
      {"output, third round", [](FakeDmo& d) { d.inPlace = false; d.outputPiece = 5000; d.failOutputAt = 2; }},
      {"more output for ever, none given", [](FakeDmo& d) { d.inPlace = false; d.neverComplete = true; }},
      {"more output for ever, always given", [](FakeDmo& d) { d.inPlace = false; d.endlessOutput = true; d.outputPiece = 1; }},
  };
  const auto in = tvtest::pinkNoise16(3 * 8192, 2, 9);
  for (const Case& c : cases) {
    FakeDmo dmo;
    c.arrange(dmo);
    EXPECT_EQ(pumpThrough(dmo, 44100, 2, in).result, TaskResult::Failed) << c.name;
  }
}

TEST(DmoFilter, AFailedCallLeavesSilenceBehindNotTheObjectsHalfWork) {
  FakeDmo dmo;
  dmo.failInPlaceAt = 0;
  SourceRef filter = makeSource<DmoFilter>(makeSource<tvtest::VectorSource>(44100, 1, tvtest::noise(100, 1, 3, 100000)), dmo);
  std::vector<int32_t> out(100, 1);
  filter->read(out.data(), 100);
  EXPECT_EQ(filter->readStatus(), kSourceReadError);
  EXPECT_EQ(out, std::vector<int32_t>(100, 0));
  filter->read(out.data(), 100);  // no further calls on a failed object
  EXPECT_EQ(dmo.inPlaceCalls, 1);
}
