// Stream handles, the block reader and writer, the channel converter and the copy loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>

#include "store/BlockStore.h"
#include "store/BlockStreams.h"
#include "pipeline/Pump.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ramp;
using tvtest::readAll;
using tvtest::readFrames;
using tvtest::samplesOf;
using tvtest::soundFrom;
using tvtest::VectorSink;
using tvtest::VectorSource;

namespace {

class StreamsTest : public tvtest::StoreTest {};

// A sink that fails after a given number of frames, as a full disk would.
class FailingSink : public SampleSink {
 public:
  FailingSink(int32_t rate, int ch, int32_t failAfter) : SampleSink(rate, ch), failAfter_(failAfter) {}
  void write(const int32_t*, int32_t count) override { framesWritten += count; }
  bool failed() const override { return framesWritten > failAfter_; }

 private:
  int32_t failAfter_;
};

}  // namespace

TEST(StreamHandles, CountsPlaceholdersAndConstructionRules) {
  SourceRef empty;
  EXPECT_EQ(empty->status, kSourcePlaceholder);
  EXPECT_EQ(empty->sampleRate, 11025);
  EXPECT_EQ(empty->peakBound, 0x200000);
  SinkRef nullSink;
  EXPECT_FALSE(nullSink->usable());
  EXPECT_EQ(nullSink->sampleRate, 44100);

  SourceRef a = makeSource<VectorSource>(8000, 1, std::vector<int32_t>{1});
  EXPECT_EQ(a->refCount, 1u);
  SourceRef b = a;
  EXPECT_EQ(a->refCount, 2u);
  b = b;  // self-assignment keeps the object
  EXPECT_EQ(a->refCount, 2u);
  b.reset();
  EXPECT_EQ(a->refCount, 1u);
  EXPECT_EQ(b->status, kSourcePlaceholder);

  VectorSource badRate(0, 1, {});
  EXPECT_EQ(badRate.sampleRate, 44100);
  EXPECT_EQ(badRate.status, kSourceInvalidFormat);
  VectorSource badChannels(8000, 0, {});
  EXPECT_EQ(badChannels.channels, 1);
  EXPECT_EQ(badChannels.status, kSourceInvalidFormat);
  VectorSink badSink(8000, 0);
  EXPECT_FALSE(badSink.usable());
}

TEST_F(StreamsTest, BlockReaderSilenceBeforeAndAfterAndSeek) {
  auto data = ramp(5000, 2, 7);
  Sound s = soundFrom(44100, 2, data);
  insertSound(s, 5000, soundFrom(44100, 2, ramp(100, 2, -50)));
  SourceRef r = openBlockReader(s);
  EXPECT_EQ(r->length(), 5100);
  EXPECT_EQ(r->peakBound, 5007);  // the loudest value written: 7 + 4999 + 1
  r->seek(-1000);
  auto got = readFrames(*r, 1010, 333);
  for (int i = 0; i < 2000; ++i) ASSERT_EQ(got[i], 0) << i;
  EXPECT_EQ(std::vector<int32_t>(got.begin() + 2000, got.end()), std::vector<int32_t>(data.begin(), data.begin() + 20));
  r->seek(5090);
  got = readFrames(*r, 20);
  EXPECT_EQ(got[0], -50 + 90);
  EXPECT_EQ(got[19], -50 + 99 + 1);
  EXPECT_EQ(std::vector<int32_t>(got.begin() + 20, got.end()), std::vector<int32_t>(20, 0));  // past the end
  EXPECT_EQ(r->position(), 5110);
  r->seek(4999);  // across the segment boundary
  got = readFrames(*r, 2);
  EXPECT_EQ(got, (std::vector<int32_t>{data[9998], data[9999], -50, -49}));
}

TEST_F(StreamsTest, BlockReaderAppliesSegmentGainsSaturating) {
  Sound s = soundFrom(8000, 1, {1000, -1000, 3, -3, 0x3FFFFF, -0x400000, 0x10000000, -0x10000000});
  s.first->gain = UNITY_GAIN / 2;
  // Rounded to nearest, halves upwards: 1.5 → 2, −1.5 → −1.
  EXPECT_EQ(samplesOf(s), (std::vector<int32_t>{500, -500, 2, -1, 0x200000, -0x200000, 0x8000000, -0x8000000}));
  s.first->gain = 0x7FFFFFFF;  // ×127.99999994: loud samples saturate instead of wrapping
  auto loud = samplesOf(s);
  EXPECT_EQ(loud[4], 536870784);  // 4194303 × 2147483647 / 2^24 = 536870783.97
  EXPECT_EQ(loud[6], 0x7FFFFFFF);
  EXPECT_EQ(loud[7], INT32_MIN);
  EXPECT_EQ(loud[0], 128000);     // 127999.99994, not 1000 × 65535 / 512 = 127998
  EXPECT_EQ(loud[2], 384);
  // Every bit of the gain counts: 0x1000001 moves a large sample, 0x1000000 − 1 too.
  s.first->gain = UNITY_GAIN + 1;
  EXPECT_EQ(samplesOf(s)[6], 0x10000010);
  s.first->gain = UNITY_GAIN - 1;
  EXPECT_EQ(samplesOf(s)[6], 0x10000000 - 16);
}

TEST_F(StreamsTest, BlockReaderIsACopyAndLostBlockDataIsReported) {
  Sound s = soundFrom(8000, 1, ramp(100, 1, 1));
  SourceRef r = openBlockReader(s);
  deleteRange(s, 0, 50);  // later edits do not reach the reader
  EXPECT_EQ(r->length(), 100);
  EXPECT_EQ(readAll(*r)[0], 1);
  EXPECT_EQ(r->readStatus(), kSourceReady);

  // A sample file cut short: the missing frames read as zeros, not stale data, and the reader
  // says the audio is lost, so that the copy loop fails instead of saving silence.
  Sound t = soundFrom(8000, 1, ramp(100, 1, 1));
  std::string path = sampleFilePath(t.first->block);
  auto bytes = tvtest::readFileBytes(path);
  bytes.resize(40);
  tvtest::writeFileBytes(path, bytes);
  std::vector<int32_t> expected(100, 0);
  for (int i = 0; i < 10; ++i) expected[i] = i + 1;
  SourceRef cut = openBlockReader(t);
  EXPECT_EQ(readAll(*cut), expected);
  EXPECT_EQ(cut->readStatus(), kSourceReadError);
  HeadlessProgress progress;
  EXPECT_EQ(pumpStream("t", openBlockReader(t), makeSink<VectorSink>(8000, 1), progress), TaskResult::Failed);
  cut.reset();  // (Windows keeps an open file)

  // A missing block file: the same, through a stage in front of the reader too.
  std::remove(path.c_str());
  SourceRef gone = openBlockReader(t);
  EXPECT_EQ(readAll(*gone), std::vector<int32_t>(100, 0));
  EXPECT_EQ(gone->readStatus(), kSourceReadError);
  SourceRef wrapped = openBlockReader(t);
  convertChannels(wrapped, 2);
  readFrames(*wrapped, 10);
  EXPECT_EQ(wrapped->readStatus(), kSourceReadError);
  EXPECT_EQ(pumpStream("t", openBlockReader(t), makeSink<VectorSink>(16000, 2), progress), TaskResult::Failed);
}

TEST_F(StreamsTest, BlockReaderBoundsFollowTheWrittenPeaksAndGains) {
  // Every level of a 16-bit file, both rails included: the reader's bound keeps the limiter out,
  // so the copy loop hands the samples on bit for bit.
  std::vector<int32_t> rails;
  for (int32_t v = -32768; v <= 32767; v += 7) rails.push_back(v * 16);
  rails.push_back(-524288);
  rails.push_back(524272);
  Sound s = soundFrom(44100, 1, rails);
  EXPECT_EQ(openBlockReader(s)->peakBound, 524272);
  auto sink = makeSink<VectorSink>(44100, 1);
  HeadlessProgress progress;
  ASSERT_EQ(pumpStream("t", openBlockReader(s), sink, progress), TaskResult::Done);
  EXPECT_EQ(static_cast<VectorSink*>(sink.get())->samples, rails);

  struct Case {
    int32_t gain;
    int32_t bound;  // hand-computed from the rails through the rounded gain
  };
  const Case cases[] = {
      {UNITY_GAIN / 2, 262136},   // +524272 / 2; -524288 / 2 = -262144 reaches only 262128
      {UNITY_GAIN * 2, 1048560},  // -524288 * 2 = -1048576 reaches 1048560; +524272 * 2 = 1048544
      {UNITY_GAIN / 1024, 512},   // +524272 / 1024 = 511.98 rounds to 512
      {UNITY_GAIN / 3, 174757},   // 524272 / 3 = 174757.33; −524288 / 3 reaches 174746
      {-UNITY_GAIN * 2, 1048576}, // turned over: -524288 * -2 = +1048576
  };
  for (const Case& c : cases) {
    s.first->gain = c.gain;
    SourceRef r = openBlockReader(s);
    const std::vector<int32_t> out = readAll(*r);
    int64_t reach = 0;
    for (int32_t v : out) reach = std::max(reach, sampleReach(v));
    EXPECT_GE(r->peakBound, reach) << c.gain;  // a bound, never below what is delivered
    EXPECT_EQ(r->peakBound, c.bound) << c.gain;
  }
  // A silent segment adds nothing.
  Sound quiet(8000, 1);
  insertSilence(quiet, 0, 1000);
  EXPECT_EQ(openBlockReader(quiet)->peakBound, 0);
}

TEST_F(StreamsTest, BlockWriterPeaksAndSeeks) {
  Sound s;
  {
    SinkRef w = openBlockWriter(s, 8000, 2);
    w->write(ramp(300, 2).data(), 300);
  }
  EXPECT_EQ(tvtest::readFileBytes(peakFilePath(s.first->block)).size(), 2u * 2 * 2);

  Sound cut;
  {
    SinkRef w = openBlockWriter(cut, 8000, 1);
    w->write(ramp(1000, 1).data(), 1000);
    w->seek(100);
  }
  EXPECT_EQ(soundLength(cut), 100);
  EXPECT_EQ(samplesOf(cut), ramp(100, 1));

  // A seek into the middle of a peak group keeps the peaks of the frames that stay.
  std::vector<int32_t> loud(300, 0);
  loud[10] = 300000;
  Sound kept;
  {
    SinkRef w = openBlockWriter(kept, 8000, 1);
    w->write(loud.data(), 300);
    w->seek(20);
    std::vector<int32_t> quiet(10, 1);
    w->write(quiet.data(), 10);
  }
  EXPECT_EQ(tvtest::readFileBytes(peakFilePath(kept.first->block)), (std::vector<uint8_t>{146, 0}));
  EXPECT_EQ(soundLength(kept), 30);
}

// The peak file and the block's recorded reach against a plain computation over groups of 256
// frames: noise of a different loudness in each channel (so a sample folded into the wrong channel
// shows), a spike at the most negative sample, writes of sizes that split groups and vectors.
TEST_F(StreamsTest, BlockWriterPeaksMatchAPlainComputation) {
  std::mt19937 rng(21);
  for (int channels : {1, 2, 3})
    for (int32_t chunk : {1, 3, 255, 257, 1001, 8192}) {
      const int32_t frames = 5000;
      std::vector<int32_t> in(static_cast<size_t>(frames) * channels);
      for (size_t i = 0; i < in.size(); ++i) {
        const int32_t reach = 400000 >> (i % channels);  // channel c: ±400000 / 2^c
        in[i] = std::uniform_int_distribution<int32_t>(-reach, reach)(rng);
      }
      const size_t spike = static_cast<size_t>(3333) * channels + (channels - 1);
      in[spike] = INT32_MIN;  // the last channel, inside a group
      Sound s;
      {
        SinkRef w = openBlockWriter(s, 44100, channels);
        for (int32_t at = 0; at < frames; at += chunk)
          w->write(in.data() + static_cast<size_t>(at) * channels, std::min(chunk, frames - at));
        ASSERT_TRUE(w->finish());
      }
      std::vector<uint8_t> want;
      for (int32_t g = 0; g < frames; g += 256)
        for (int c = 0; c < channels; ++c) {
          int32_t hi = 0, lo = 0;
          for (int32_t f = g; f < std::min(g + 256, frames); ++f) {
            hi = std::max(hi, in[static_cast<size_t>(f) * channels + c]);
            lo = std::min(lo, in[static_cast<size_t>(f) * channels + c]);
          }
          want.push_back(peakHighByte(hi));
          want.push_back(peakLowByte(lo));
        }
      EXPECT_EQ(tvtest::readFileBytes(peakFilePath(s.first->block)), want) << channels << " channels, chunks of " << chunk;
      EXPECT_EQ(openBlockReader(s)->peakBound, sampleReach(INT32_MIN)) << channels << " channels, chunks of " << chunk;
      EXPECT_EQ(samplesOf(s), in);
    }
}

// A load writes more than the writer holds back before it reaches the disk: a seek back, into what
// is already on disk or into what is still held, must leave exactly the frames before the seek and
// what follows it, and the peaks of the group the seek falls in must count only frames that stay.
TEST_F(StreamsTest, BlockWriterSeeksBackAcrossWhatItHoldsBack) {
  const int32_t written = 200000;  // stereo: 1.6 MB of 32-bit samples
  const std::vector<int32_t> first = ramp(written, 2, 1000, 3);
  const std::vector<int32_t> after = ramp(5000, 2, -90000, -7);
  for (int32_t to : {0, 77, 20000, 32768, 32769, 131072 + 5, 150000 + 37, written - 1, written}) {
    Sound s;
    {
      SinkRef w = openBlockWriter(s, 44100, 2);
      for (int32_t at = 0; at < written; at += 8192)
        w->write(first.data() + static_cast<size_t>(at) * 2, std::min(8192, written - at));
      w->seek(to);
      w->write(after.data(), 5000);
      ASSERT_TRUE(w->finish()) << "seek to " << to;
    }
    std::vector<int32_t> want(first.begin(), first.begin() + static_cast<size_t>(to) * 2);
    want.insert(want.end(), after.begin(), after.end());
    EXPECT_EQ(samplesOf(s), want) << "seek to " << to;
    std::vector<uint8_t> peaks;
    for (size_t g = 0; g * 256 < want.size() / 2; ++g)
      for (size_t c = 0; c < 2; ++c) {
        int32_t hi = 0, lo = 0;
        for (size_t f = g * 256; f < std::min(want.size() / 2, g * 256 + 256); ++f) {
          hi = std::max(hi, want[f * 2 + c]);
          lo = std::min(lo, want[f * 2 + c]);
        }
        peaks.push_back(peakHighByte(hi));
        peaks.push_back(peakLowByte(lo));
      }
    EXPECT_EQ(tvtest::readFileBytes(peakFilePath(s.first->block)), peaks) << "seek to " << to;
  }
}

TEST_F(StreamsTest, PumpAdaptsChannelsThenRateAndLimitsOnlyWhenNeeded) {
  // 44100 Hz stereo into an 8000 Hz mono sink: channel 0 only, then resampled to 8000 frames per second.
  const int32_t frames = 44100;
  std::vector<int32_t> data(frames * 2);
  for (int i = 0; i < frames; ++i) {
    data[2 * i] = static_cast<int32_t>(100000 * std::sin(2 * M_PI * 440 * i / 44100.0));
    data[2 * i + 1] = 400000;  // right channel must disappear
  }
  auto sink = makeSink<VectorSink>(8000, 1);
  auto* v = static_cast<VectorSink*>(sink.get());
  HeadlessProgress progress;
  EXPECT_EQ(pumpStream("t", makeSource<VectorSource>(44100, 2, data, 0x7FFF0), sink, progress), TaskResult::Done);
  EXPECT_NEAR(static_cast<double>(v->samples.size()), 8000.0, 1.0);
  double energy = 0;
  for (size_t i = 100; i < 7900; ++i) energy += double(v->samples[i]) * v->samples[i];
  EXPECT_NEAR(std::sqrt(energy / 7800), 100000 / std::sqrt(2.0), 1000);  // the sine, not the DC channel
  EXPECT_EQ(progress.lines[0], "t");
  EXPECT_EQ(progress.lines[1], "Veuillez patienter...");
  EXPECT_DOUBLE_EQ(progress.fraction, 1.0);

  // A source within the ceiling passes untouched; one that claims more is limited.
  std::vector<int32_t> peaks = {524272, -524272, 600000, 0};
  auto s1 = makeSink<VectorSink>(8000, 1);
  pumpStream("t", makeSource<VectorSource>(8000, 1, std::vector<int32_t>{524272, -524272}, 524272), s1, progress);
  EXPECT_EQ(static_cast<VectorSink*>(s1.get())->samples, (std::vector<int32_t>{524272, -524272}));
  auto s2 = makeSink<VectorSink>(8000, 1);
  pumpStream("t", makeSource<VectorSource>(8000, 1, peaks, 0x7FFFFFFF), s2, progress);
  for (int32_t x : static_cast<VectorSink*>(s2.get())->samples) EXPECT_LE(std::abs(x), 524272);
}

TEST_F(StreamsTest, PumpResults) {
  HeadlessProgress progress;
  auto source = [] { return makeSource<VectorSource>(8000, 1, ramp(100000, 1), 100); };
  EXPECT_EQ(pumpStream("t", SourceRef(), makeSink<VectorSink>(8000, 1), progress), TaskResult::Failed);
  EXPECT_EQ(pumpStream("t", source(), SinkRef(), progress), TaskResult::Failed);
  // Six channels cannot be brought to stereo: refused, not overrun.
  EXPECT_EQ(pumpStream("t", makeSource<VectorSource>(8000, 6, ramp(10, 6), 100), makeSink<VectorSink>(8000, 2),
                       progress),
            TaskResult::Failed);
  EXPECT_EQ(pumpStream("t", source(), makeSink<FailingSink>(8000, 1, 20000), progress), TaskResult::Failed);
  HeadlessProgress cancelling;
  cancelling.cancelWhen = [](int pumps) { return pumps == 3; };
  EXPECT_EQ(pumpStream("t", source(), makeSink<VectorSink>(8000, 1), cancelling), TaskResult::Cancelled);

  // pumpIntoSound replaces its target in every case; a cancelled run leaves what was written.
  Sound target = soundFrom(8000, 1, {5});
  cancelling.pumps = 0;
  EXPECT_EQ(pumpIntoSound("t", target, source(), cancelling), TaskResult::Cancelled);
  EXPECT_EQ(soundLength(target), 2 * 8192);
  EXPECT_EQ(pumpIntoSound("t", target, source(), progress), TaskResult::Done);
  EXPECT_EQ(samplesOf(target), ramp(100000, 1));
}

TEST(ChannelConverter, MonoStereoAndLongReads) {
  const int32_t n = 40000;  // more than the converter's private buffer
  SourceRef mono = makeSource<VectorSource>(8000, 1, ramp(n, 1));
  convertChannels(mono, 2);
  auto st = readFrames(*mono, n, n);
  EXPECT_EQ(st[2 * 39999], 39999);
  EXPECT_EQ(st[2 * 39999 + 1], 39999);
  SourceRef stereo = makeSource<VectorSource>(8000, 2, ramp(n, 2, 0, 10));
  convertChannels(stereo, 1);
  EXPECT_EQ(stereo->length(), n);
  EXPECT_EQ(readFrames(*stereo, n, n), ramp(n, 1, 0, 10));
  SourceRef six = makeSource<VectorSource>(8000, 6, ramp(2, 6));
  SampleSource* before = six.get();
  convertChannels(six, 2);
  EXPECT_EQ(six.get(), before);  // other pairs are left alone
}
