// The real codec programs behind the pipe sink and the decoder run: flac takes the FLAC line on its
// standard input and gives the audio back bit for bit; oggenc and oggdec take theirs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <random>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "formats/Components.h"
#include "formats/ExternalPrograms.h"
#include "formats/WavReader.h"
#include "interop/InteropTools.h"
#include "pipeline/Pump.h"
#include "support/SaveSignal.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

// Broadband noise over the whole 16-bit range, clipped full-scale runs with the most negative
// sample, and silence.
std::vector<int16_t> material(int frames) {
  std::vector<int16_t> v(static_cast<size_t>(frames) * 2);
  std::mt19937 random(3);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<int16_t>(random());
  for (size_t i = 1000; i < 3000; ++i) v[i] = (i / 40) % 2 ? int16_t{32767} : int16_t{-32768};
  for (size_t i = 5000; i < 6000; ++i) v[i] = 0;
  v.front() = -32768;
  v.back() = 32767;
  return v;
}

// Tones under a little noise, different in each channel, with one full-scale peak and the most
// negative sample: what a lossy codec keeps well, and what a feed in the wrong byte order or
// channel order would turn into something unrelated.
std::vector<int16_t> tones(int frames, int rate) {
  std::vector<int16_t> v(static_cast<size_t>(frames) * 2);
  std::mt19937 random(5);
  std::uniform_int_distribution<int> noise(-600, 600);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < 2; ++c) {
      const double t = static_cast<double>(i) / rate;
      const double x = 12000 * std::sin(2 * M_PI * (c ? 440 : 997) * t) + 6000 * std::sin(2 * M_PI * (c ? 2500 : 3100) * t);
      v[static_cast<size_t>(i) * 2 + c] = static_cast<int16_t>(std::lround(x) + noise(random));
    }
  v[1001] = 32767;
  v[2003] = -32768;
  return v;
}

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

TEST(EncoderPipeInterop, FlacEncodesThePipeAndDecodesBitExact) {
  if (!tvtest::haveTool("flac")) GTEST_SKIP() << "flac is not installed";
  ScratchDir dir;
  const std::vector<int16_t> values = material(3 * 44100 + 123);
  const std::string flacFile = dir.file("out.flac");
  const std::string line = "\"flac\" --channels=2 --sample-rate=44100 --compression-level-4 --endian=little --bps=16 "
                           "--sign=signed -f - -o " + quoted(flacFile);
  HeadlessProgress progress;
  {
    SinkRef sink = CreateEncoderPipeSink(44100, 2, line, flacFile, &progress);
    ASSERT_TRUE(sink->usable()) << EncoderSinkMessage(*sink);
    SourceRef source = makeSource<tvtest::VectorSource>(44100, 2, tvtest::internalOf(values), kPeakCeiling);
    ASSERT_EQ(pumpStream("Enregistrement du fichier...", source, sink, progress), TaskResult::Done);
    ASSERT_TRUE(sink->finish()) << EncoderSinkMessage(*sink);
  }
  // flac's own decoder gives back the very bytes.
  const std::string raw = dir.file("back.raw");
  ASSERT_EQ(tvtest::runCommand("flac -s -d -f --force-raw-format --endian=little --sign=signed -o " + quoted(raw) +
                               " " + quoted(flacFile)),
            0);
  EXPECT_TRUE(tvtest::readFileBytes(raw) == tvtest::s16ToBytes(values));

  // The decoder run with the flacdec line, through the component found on PATH.
  const std::optional<std::string> flac = FindComponent("flacdec");
  ASSERT_TRUE(flac);
  const std::string wav = dir.file("Temp1.wav");
  std::string error;
  ASSERT_EQ(RunDecoderProgram(quoted(*flac) + " -d -f -o " + quoted(wav) + " " + quoted(flacFile), wav, progress,
                              &error),
            TaskResult::Done)
      << error;
  SourceRef decoded = OpenWavSource(wav);
  ASSERT_EQ(decoded->status, kSourceReady);
  EXPECT_EQ(decoded->channels, 2);
  EXPECT_EQ(decoded->sampleRate, 44100);
  EXPECT_TRUE(tvtest::readAll(*decoded) == tvtest::internalOf(values));

  // A damaged file: flac fails, and the run says so with its exit code.
  tvtest::writeFileBytes(flacFile, {'f', 'L', 'a', 'C', 0, 0, 0});
  EXPECT_EQ(RunDecoderProgram(quoted(*flac) + " -d -f -o " + quoted(wav) + " " + quoted(flacFile), wav, progress,
                              &error),
            TaskResult::Failed);
  EXPECT_NE(error.find("« flac » a échoué (code de sortie"), std::string::npos) << error;
}

TEST(EncoderPipeInterop, OggencAndOggdecTakeTheirLines) {
  if (!tvtest::haveTool("oggenc") || !tvtest::haveTool("oggdec")) GTEST_SKIP() << "oggenc or oggdec is not installed";
  ScratchDir dir;
  const std::vector<int16_t> values = tones(2 * 22050, 22050);
  const std::string ogg = dir.file("out.ogg");
  const std::optional<std::string> oggenc = FindComponent("oggenc");
  ASSERT_TRUE(oggenc);
  HeadlessProgress progress;
  {
    SinkRef sink =
        CreateEncoderPipeSink(22050, 2, quoted(*oggenc) + " -C 2 -R 22050 -q 4 -Q - -o " + quoted(ogg), ogg, &progress);
    SourceRef source = makeSource<tvtest::VectorSource>(22050, 2, tvtest::internalOf(values), kPeakCeiling);
    ASSERT_EQ(pumpStream("Enregistrement du fichier...", source, sink, progress), TaskResult::Done);
    ASSERT_TRUE(sink->finish()) << EncoderSinkMessage(*sink);
  }
  const std::optional<std::string> oggdec = FindComponent("oggdec");
  ASSERT_TRUE(oggdec);
  const std::string wav = dir.file("Temp1.wav");
  std::string error;
  ASSERT_EQ(RunDecoderProgram(quoted(*oggdec) + " -o " + quoted(wav) + " " + quoted(ogg), wav, progress, &error), TaskResult::Done)
      << error;
  SourceRef decoded = OpenWavSource(wav);
  ASSERT_EQ(decoded->status, kSourceReady);
  EXPECT_EQ(decoded->sampleRate, 22050);
  EXPECT_EQ(decoded->channels, 2);
  EXPECT_EQ(decoded->length(), 2 * 22050);  // Vorbis keeps the exact length
  // And the sound is the one fed, in the byte order the line names: a swapped or shifted feed of
  // this noise decodes to something unrelated (an SNR near 0 dB or below).
  const std::vector<int32_t> back = tvtest::readAll(*decoded);
  std::vector<int32_t> want = tvtest::internalOf(values);
  const double snr = tvtest::snrDb(want, back);
  std::printf("oggenc through the pipe: %.1f dB\n", snr);
  EXPECT_GE(snr, 15.0);
}
