// Loading with the waveform shown before the samples are in: the peaks pass, the document handed
// out early, and what a failed or cancelled load leaves behind.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

#include "document/DocumentCreate.h"
#include "formats/AudioFile.h"
#include "store/BlockStore.h"
#include "store/BlockStreams.h"
#include "support/TestSupport.h"

using namespace tv;
using namespace tvtest;

namespace {

class EarlyViewLoadTest : public StoreTest {
 protected:
  // A 16-bit stereo WAV of noise with full scale and the most negative sample in it, of a length
  // that leaves a partial last peak group.
  std::string writeWav(int32_t frames) {
    const std::string path = dir.file("in.wav");
    std::vector<int32_t> data = noise(frames, 2, 11);
    for (int32_t& v : data) v = v / 16 * 16;  // what a 16-bit file holds
    data[2 * 300] = -524288;                   // the most negative 16-bit sample
    data[2 * 301 + 1] = 524272;                // positive full scale
    data[2 * (frames - 1)] = -524288;          // in the last, partial group
    SinkRef sink = createAudioSink(path, 44100, 2);
    EXPECT_TRUE(sink->usable());
    sink->write(data.data(), frames);
    written = data;
    return path;
  }
  std::vector<int32_t> written;
};

std::vector<uint8_t> peakBytes(const Sound& s) { return readFileBytes(peakFilePath(s.first->block)); }

TEST_F(EarlyViewLoadTest, ShowsTheWholeWaveformFirstAndEndsWithTheSameBlockAsOnePass) {
  const int32_t frames = 100000 + 77;
  const std::string path = writeWav(frames);
  HeadlessProgress plain;
  DocumentRef once = loadDocumentFile(path, plain);
  ASSERT_TRUE(once);

  int shown = 0;
  std::vector<uint8_t> peaksWhenShown;
  EarlyView early;
  early.minFrames = frames;  // exactly long enough
  early.show = [&](const DocumentRef& d) {
    ++shown;
    EXPECT_EQ(d->name, path);
    EXPECT_EQ(soundLength(d->sound), frames);
    EXPECT_EQ(d->sound.channels, 2);
    EXPECT_EQ(d->sound.sampleRate, 44100);
    peaksWhenShown = peakBytes(d->sound);  // complete already
  };
  HeadlessProgress progress;
  double last = 0;
  bool backwards = false;
  progress.onProgress = [&](double f) {
    backwards |= f < last;
    last = f;
  };
  TaskResult result = TaskResult::Failed;
  DocumentRef twice = loadDocumentFile(path, progress, &result, nullptr, &early);
  ASSERT_TRUE(twice);
  EXPECT_EQ(result, TaskResult::Done);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(backwards) << "the two passes share one bar";
  EXPECT_EQ(samplesOf(twice->sound), written);
  EXPECT_EQ(samplesOf(twice->sound), samplesOf(once->sound));
  EXPECT_EQ(peakBytes(twice->sound), peakBytes(once->sound));
  EXPECT_EQ(peaksWhenShown, peakBytes(once->sound));
  EXPECT_EQ(blockPeak(twice->sound.first->block), blockPeak(once->sound.first->block));
  EXPECT_EQ(segmentCount(twice->sound), 1);
  EXPECT_EQ(blockStore().refCount(twice->sound.first->block), 1);  // the passes let go of theirs
}

TEST_F(EarlyViewLoadTest, ShortFilesAndOtherFormatsLoadInOnePass) {
  const std::string path = writeWav(5000);
  int shown = 0;
  EarlyView early;
  early.minFrames = 5001;
  early.show = [&](const DocumentRef&) { ++shown; };
  HeadlessProgress progress;
  DocumentRef doc = loadDocumentFile(path, progress, nullptr, nullptr, &early);
  ASSERT_TRUE(doc);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(samplesOf(doc->sound), written);

  // An AU file is read through a reader of its own, not one that can be read twice for nothing.
  const std::string au = dir.file("in.au");
  {
    SinkRef sink = createAudioSink(au, 8000, 1);
    std::vector<int32_t> ones(6000, 160);
    sink->write(ones.data(), 6000);
  }
  early.minFrames = 0;
  doc = loadDocumentFile(au, progress, nullptr, nullptr, &early);
  ASSERT_TRUE(doc);
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(soundLength(doc->sound), 6000);
}

// A load that fails or is cancelled after its document was shown leaves that document without
// audio, and nothing of its block in the store.
TEST_F(EarlyViewLoadTest, AFailedOrCancelledSecondPassLeavesNoAudio) {
  const int32_t frames = 60000;
  const std::string path = writeWav(frames);
  struct Case {
    const char* what;
    bool cutFile;      // the file loses its second half once shown (a read error)
    int cancelAfter;   // pumps after showing, then Cancel (0: never)
    TaskResult want;
  };
  for (const Case& c : {Case{"file cut short", true, 0, TaskResult::Failed},
                        Case{"cancelled", false, 2, TaskResult::Cancelled}}) {
    SCOPED_TRACE(c.what);
    const std::string name = std::string(c.cutFile ? "cut" : "cancelled") + ".wav";
    const std::string copy = dir.file(name);
    writeFileBytes(copy, readFileBytes(path));
    DocumentRef shownDoc;
    int pumpsAtShow = -1;
    HeadlessProgress progress;
    EarlyView early;
    early.show = [&](const DocumentRef& d) {
      shownDoc = d;
      pumpsAtShow = progress.pumps;
      if (c.cutFile) std::filesystem::resize_file(std::filesystem::u8path(copy), 44 + int64_t{frames} * 2);
    };
    progress.cancelWhen = [&](int pumps) { return c.cancelAfter && pumpsAtShow >= 0 && pumps >= pumpsAtShow + c.cancelAfter; };
    TaskResult result = TaskResult::Done;
    std::string error;
    EXPECT_FALSE(loadDocumentFile(copy, progress, &result, &error, &early));
    EXPECT_EQ(result, c.want);
    ASSERT_TRUE(shownDoc);
    EXPECT_EQ(shownDoc->sound.first, nullptr) << "the shown document still claims the audio";
    EXPECT_EQ(soundLength(shownDoc->sound), 0);
    if (c.want == TaskResult::Failed) {
      EXPECT_NE(error.find(name), std::string::npos) << error;
    }
    shownDoc.reset();
    EXPECT_TRUE(blockFiles().empty()) << "the load left its block behind";
  }
}

// The two writers of a block written in two passes refuse what would make its files disagree.
TEST_F(EarlyViewLoadTest, TheSamplePassTakesOnlyAWholePeakedBlockAndItsExactLength) {
  const std::vector<int32_t> data = noise(1000, 1, 3);
  Sound peaked;
  {
    SinkRef peaks = openBlockPeakWriter(peaked, 8000, 1);
    peaks->write(data.data(), 1000);
    ASSERT_TRUE(peaks->finish());
  }
  ASSERT_EQ(soundLength(peaked), 1000);
  for (int32_t n : {999, 1001}) {
    Sound target;
    SinkRef samples = openBlockSampleWriter(target, peaked);
    std::vector<int32_t> more = noise(n, 1, 3);
    samples->write(more.data(), n);
    EXPECT_FALSE(samples->finish()) << n;
    EXPECT_EQ(target.first, nullptr) << n;
  }
  Sound cut = peaked;
  deleteHead(cut, 10);  // a segment that does not start the block
  Sound target;
  EXPECT_FALSE(openBlockSampleWriter(target, cut)->usable());
  SinkRef samples = openBlockSampleWriter(target, peaked);
  samples->write(data.data(), 1000);
  EXPECT_TRUE(samples->finish());
  EXPECT_EQ(samplesOf(target), data);
  EXPECT_EQ(target.first->block, peaked.first->block);
}

}  // namespace
