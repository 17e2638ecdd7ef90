// GSM 06.10 against libgsm's toast and untoast: frames made here equal toast's bit for bit, and
// frames decode here to exactly what untoast gives, on synthetic speech and on noise.
#include <gtest/gtest.h>

#include <random>

#include "formats/GsmFormat.h"
#include "interop/InteropTools.h"
#include "support/TestSupport.h"

using namespace tv;
using tvtest::ScratchDir;

namespace {

class GsmInterop : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"toast", "untoast", "sox"})
      if (!tvtest::haveTool(tool)) GTEST_SKIP() << tool << " is not installed";
  }

  // 8 kHz 16-bit speech from the speech synthesiser.
  std::vector<int16_t> speech() {
    if (!tvtest::haveTool("espeak-ng")) return {};
    const std::string wav = dir.file("speech.wav");
    EXPECT_EQ(tvtest::runCommand("espeak-ng -w '" + wav +
                                 "' 'Le vif renard brun saute par-dessus le chien paresseux. "
                                 "The quick brown fox jumps over the lazy dog, twice.' 2>/dev/null"),
              0);
    return tvtest::s16FromBytes(
        tvtest::captureOutput("sox '" + wav + "' -D -r 8000 -c 1 -t raw -e signed -b 16 - 2>/dev/null"));
  }

  // Loud white noise, quiet noise, a full-scale square wave and silence; not a multiple of 160.
  static std::vector<int16_t> noise() {
    std::mt19937 rng(11);
    std::vector<int16_t> v;
    for (int i = 0; i < 160 * 100; ++i) v.push_back(int16_t(int32_t(rng() % 65536) - 32768));
    std::normal_distribution<double> g(0, 400);
    for (int i = 0; i < 160 * 60; ++i) v.push_back(int16_t(std::max(-32768.0, std::min(32767.0, g(rng)))));
    for (int i = 0; i < 160 * 30; ++i) v.push_back((i / 9) % 2 ? 32767 : -32768);
    for (int i = 0; i < 160 * 10 + 37; ++i) v.push_back(0);
    return v;
  }

  void checkBothWays(const std::vector<int16_t>& signal, const char* what) {
    ASSERT_GT(signal.size(), 1600u) << what;
    // toast takes 16-bit host-order samples from a ".l"-style stream and pads the last frame.
    const std::string pcm = dir.file("in.l");
    tvtest::writeFileBytes(pcm, tvtest::s16ToBytes(signal));
    const auto toasted = tvtest::captureOutput("toast -l -c '" + pcm + "'");
    ASSERT_EQ(toasted.size(), (signal.size() + 159) / 160 * 33) << what;

    const std::string ours = dir.file("ours.gsm");
    {
      SinkRef sink = CreateGsmSink(ours);
      const auto v = tvtest::internalOf(signal);
      for (size_t at = 0; at < v.size(); at += 1000)
        sink->write(v.data() + at, int32_t(std::min<size_t>(1000, v.size() - at)));
    }
    const auto mine = tvtest::readFileBytes(ours);
    ASSERT_EQ(mine.size(), toasted.size()) << what;
    size_t firstDiff = 0;
    while (firstDiff < mine.size() && mine[firstDiff] == toasted[firstDiff]) ++firstDiff;
    EXPECT_EQ(firstDiff, mine.size()) << what << ": encoded frames differ from toast's at frame " << firstDiff / 33;

    const std::string theirs = dir.file("theirs.gsm");
    tvtest::writeFileBytes(theirs, toasted);
    const auto untoasted = tvtest::s16FromBytes(tvtest::captureOutput("untoast -l -c < '" + theirs + "'"));
    SourceRef src = OpenGsmSource(theirs);
    ASSERT_EQ(src->status, kSourceReady);
    ASSERT_EQ(size_t(src->length()), untoasted.size()) << what;
    EXPECT_EQ(tvtest::readAll(*src, 999), tvtest::internalOf(untoasted)) << what << ": decoding differs from untoast";
  }

  ScratchDir dir;
};

}  // namespace

TEST_F(GsmInterop, SpeechFramesAreBitExactBothWays) { checkBothWays(speech(), "speech"); }

TEST_F(GsmInterop, NoiseFramesAreBitExactBothWays) { checkBothWays(noise(), "noise"); }

TEST_F(GsmInterop, ArbitraryFramesDecodeAsUntoastDecodesThem) {
  // Random parameter bits behind a valid signature: every code path of the decoder, including
  // lags below 40 that only a damaged file holds.
  std::mt19937 rng(3);
  std::vector<uint8_t> bytes(33 * 400);
  for (auto& b : bytes) b = uint8_t(rng());
  for (size_t i = 0; i < bytes.size(); i += 33) bytes[i] = uint8_t(0xD0 | (bytes[i] & 15));
  const std::string path = dir.file("random.gsm");
  tvtest::writeFileBytes(path, bytes);
  const auto untoasted = tvtest::s16FromBytes(tvtest::captureOutput("untoast -l -c < '" + path + "'"));
  SourceRef src = OpenGsmSource(path);
  ASSERT_EQ(size_t(src->length()), untoasted.size());
  EXPECT_EQ(tvtest::readAll(*src), tvtest::internalOf(untoasted));
}

TEST_F(GsmInterop, SoxReadsOurFramesAsUntoastDoes) {
  const auto signal = speech();
  const std::string ours = dir.file("ours.gsm");
  {
    SinkRef sink = CreateGsmSink(ours);
    const auto v = tvtest::internalOf(signal);
    sink->write(v.data(), int32_t(v.size()));
  }
  const auto bySox = tvtest::captureOutput("sox -t gsm -r 8000 -c 1 '" + ours + "' -t raw -e signed -b 16 - 2>/dev/null");
  const auto byUntoast = tvtest::captureOutput("untoast -l -c < '" + ours + "'");
  EXPECT_EQ(bySox.size(), byUntoast.size());
  EXPECT_TRUE(bySox == byUntoast);
}
