// Decoding through the system's media graph (DirectShow; under Wine its quartz filters and
// GStreamer): a WAV comes out sample for sample, files made by oggenc, lame and ffmpeg come out
// with their rate and channels, their length within the codec's priming and their sound (the
// correlation with the source). The video branch of a film is dropped. Cancel stops the graph
// and leaves a finished file; the failures give their messages.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <vector>

#include "core/File.h"
#include "formats/SystemDecoders.h"
#include "formats/WavReader.h"
#include "formats/win32/SystemDecoderLibraries.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::readFileBytes;
using tvtest::ScratchDir;
using tvtest::writeFileBytes;

namespace {

const std::string kMedia = TV_DSHOW_MEDIA;

struct Audio {
  int32_t rate = 0;
  int channels = 0;
  std::vector<int32_t> samples;  // interleaved, internal scale
  int64_t frames() const { return channels ? static_cast<int64_t>(samples.size()) / channels : 0; }
};

Audio readWav(const std::string& path) {
  Audio a;
  SourceRef s = OpenWavSource(path);
  if (s->status != 0) return a;
  a.rate = s->sampleRate;
  a.channels = s->channels;
  a.samples = tvtest::readAll(*s);
  return a;
}

// Correlation of channel `c` of `b` against `a` with b shifted by `lag` frames.
double correlation(const Audio& a, const Audio& b, int c, int64_t lag, int64_t from, int64_t count) {
  double ab = 0, aa = 0, bb = 0;
  for (int64_t i = from; i < from + count; ++i) {
    const int64_t j = i + lag;
    if (i < 0 || i >= a.frames() || j < 0 || j >= b.frames()) continue;
    const double x = a.samples[i * a.channels + c], y = b.samples[j * b.channels + c];
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

// The lag (decoded − source, in frames) at which the decoded noise channel matches best.
int64_t bestLag(const Audio& source, const Audio& decoded, int c, int maxLag) {
  int64_t best = 0;
  double top = -2;
  for (int lag = -maxLag; lag <= maxLag; ++lag) {
    const double r = correlation(source, decoded, c, lag, 30000, 8192);
    if (r > top) top = r, best = lag;
  }
  return best;
}

class DirectShowDecode : public ::testing::Test {
 protected:
  ScratchDir dir;
  std::string tmp = dir.file("Temp1.wav");
  HeadlessProgress progress;
  std::string error;
};

TEST_F(DirectShowDecode, WavComesOutSampleForSample) {
  for (const char* name : {"source.wav", "mono22.wav"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(TaskResult::Done, DecodeWithDirectShow(kMedia + "/" + name, tmp, progress, &error)) << error;
    const Audio source = readWav(kMedia + "/" + name), decoded = readWav(tmp);
    ASSERT_GT(source.frames(), 0);
    EXPECT_EQ(decoded.rate, source.rate);
    EXPECT_EQ(decoded.channels, source.channels);
    EXPECT_TRUE(decoded.samples == source.samples) << decoded.frames() << " frames for " << source.frames();
    // The header's sizes are the audio's.
    const auto bytes = readFileBytes(tmp);
    ASSERT_GE(bytes.size(), 46u);
    EXPECT_EQ(le32(&bytes[4]), bytes.size() - 8);
    EXPECT_EQ(le32(&bytes[42]), bytes.size() - 46);
    EXPECT_EQ(progress.lines[0], "Decoding with DirectX");
    EXPECT_EQ(progress.lines[1], name);
  }
}

struct Coded {
  const char* name;
  const char* reference;  // ffmpeg's decoding of the same file, or the source
  int priming;            // frames a decoder may add or drop at either end
  int channelsCompared;   // from channel 0 (speech), then 1 (noise)
  double minCorrelation;
};

TEST_F(DirectShowDecode, CodedFilesKeepRateChannelsLengthAndSound) {
  const Audio source = readWav(kMedia + "/source.wav");
  ASSERT_EQ(source.rate, 44100);
  const Coded cases[] = {
      {"source.ogg", "ref_source_ogg.wav", 256, 2, 0.99},  // within a short block
      // A frame of padding and the encoder's and decoder's delay when the LAME tag is not read.
      {"source.mp3", "ref_source_mp3.wav", 1152 + 1105, 2, 0.99},
      {"video.avi", "ref_video_avi.wav", 1152 + 1105, 2, 0.99},
      {"source.opus", "ref_source_opus.wav", 960, 2, 0.99},
      // Wine's WMA decoding keeps the 2048 frames of the codec's priming that ffmpeg drops, so it
      // is compared with the source; its second channel (white noise) does not come out of
      // Wine's decoder correlated with what was encoded, so only the speech channel is compared.
      {"source.wma", "source.wav", 2048, 1, 0.95},
  };
  for (const Coded& c : cases) {
    SCOPED_TRACE(c.name);
    error.clear();
    ASSERT_EQ(TaskResult::Done, DecodeWithDirectShow(kMedia + "/" + c.name, tmp, progress, &error)) << error;
    const Audio decoded = readWav(tmp), reference = readWav(kMedia + "/" + c.reference);
    ASSERT_GT(reference.frames(), 0);
    EXPECT_EQ(decoded.rate, reference.rate);
    ASSERT_EQ(decoded.channels, 2);
    EXPECT_LE(std::llabs(decoded.frames() - reference.frames()), c.priming) << decoded.frames();
    const int64_t lag = bestLag(reference, decoded, 0, c.priming + 64);
    EXPECT_LE(std::llabs(lag), c.priming);
    for (int ch = 0; ch < c.channelsCompared; ++ch)
      EXPECT_GT(correlation(reference, decoded, ch, lag, 0, reference.frames()), c.minCorrelation)
          << "channel " << ch << " lag " << lag;
    EXPECT_EQ(progress.lines[1], c.name);
  }
}

// The graph that renders the file for playback, with its audio renderer replaced by the grabber.
// It needs a sound device: the test script's sound server.
TEST_F(DirectShowDecode, RenderedGraphGivesTheSameAudio) {
  for (const char* name : {"source.wav", "source.ogg"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(TaskResult::Done, DecodeWithDirectShowGraph(kMedia + "/" + name, tmp, progress, &error, DirectShowWay::Rendering))
        << error;
    const Audio decoded = readWav(tmp);
    ASSERT_EQ(TaskResult::Done, DecodeWithDirectShow(kMedia + "/" + name, dir.file("direct.wav"), progress, &error)) << error;
    const Audio direct = readWav(dir.file("direct.wav"));
    EXPECT_EQ(decoded.rate, 44100);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_TRUE(decoded.samples == direct.samples) << decoded.frames() << " frames for " << direct.frames();
  }
}

TEST_F(DirectShowDecode, CancelStopsTheGraphAndFinishesTheFile) {
  progress.cancelWhen = [](int) { return true; };
  EXPECT_EQ(TaskResult::Cancelled, DecodeWithDirectShow(kMedia + "/long.ogg", tmp, progress, &error)) << error;
  const auto bytes = readFileBytes(tmp);
  ASSERT_GE(bytes.size(), 46u);
  EXPECT_EQ(le32(&bytes[42]), bytes.size() - 46);
  EXPECT_EQ(le32(&bytes[4]), bytes.size() - 8);
  EXPECT_LT(bytes.size(), 22050u * 2 * 600);  // far from the whole ten minutes
}

TEST_F(DirectShowDecode, FailuresSayWhy) {
  const std::string missing = dir.file("absent.mp4");
  EXPECT_EQ(TaskResult::Failed, DecodeWithDirectShow(missing, tmp, progress, &error));
  EXPECT_EQ(error, "Cannot open the file \"" + missing + "\". Check it exists and you have read access.");

  const std::string wma = dir.file("absent.WMA");
  EXPECT_EQ(TaskResult::Failed, DecodeWithDirectShow(wma, tmp, progress, &error));
  EXPECT_EQ(error, "Cannot open file \"" + wma +
                       "\". It is possible that the file does not exist, it is corrupt or the file is protected with "
                       "Digital Rights Management (DRM) which limits the recording to limited players.");

  const std::string garbage = kMedia + "/garbage.xyz";
  EXPECT_EQ(TaskResult::Failed, DecodeWithDirectShow(garbage, tmp, progress, &error));
  EXPECT_EQ(error.rfind("Cannot open the file \"" + garbage +
                            "\". This means that either the file format is not supported by this program or that a "
                            "required codec or plugin is not installed.",
                        0),
            0u)
      << error;
  EXPECT_NE(error.find("http"), std::string::npos);

  const std::string msv = dir.file("memo.msv");
  writeFileBytes(msv, readFileBytes(garbage));
  EXPECT_EQ(TaskResult::Failed, DecodeWithDirectShow(msv, tmp, progress, &error));
  EXPECT_NE(error.find("Sony"), std::string::npos) << error;
}

}  // namespace
