/*
 * Renders effects into a Sound and joins effect streams to their input. renderSelection clamps the
 * range and lets an effect edit the sound itself when it can. Otherwise it runs analyse and then
 * build over a block reader, pumps the splice's output range into new blocks with pumpRange, and
 * replaces [start, inEnd) of the sound. convertSound serves effects that change the channel count.
 * SpliceSource makes the same join lazily, choosing on each read which of its three parts a
 * position falls in.
 */
#include "effects/EffectRender.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/Int.h"
#include "store/BlockStreams.h"
#include "pipeline/Pump.h"

namespace tv {

TaskResult pumpRange(SourceRef filter, SinkRef writer, int32_t start, int32_t end, IProgress& progress) {
  if (filter->status != kSourceReady || !writer->usable()) return TaskResult::Failed;
  if (writer->channels != filter->channels || writer->sampleRate != filter->sampleRate) return TaskResult::Failed;
  if (end <= start) return TaskResult::Done;  // an empty range writes nothing
  filter->seek(start);
  // Widened to 64 bits so the difference of two int32 positions cannot overflow.
  const int64_t total = int64_t{end} - start;
  // One buffer per render, sized by the stream that fills it (not by the document's format).
  std::vector<int32_t> buffer(static_cast<size_t>(kFramesPerChunk) * filter->channels);
  int64_t done = 0;
  while (done < total) {
    if (progress.pump()) return TaskResult::Cancelled;
    // Chunks are at most kFramesPerChunk frames and the last is the remainder, e.g. 20000 frames
    // give 8192, 8192 and 3616.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kFramesPerChunk, total - done));
    filter->read(buffer.data(), n);
    writer->write(buffer.data(), n);
    if (writer->failed()) return TaskResult::Failed;
    done += n;
    progress.setProgress(static_cast<double>(done) / static_cast<double>(total));
  }
  return TaskResult::Done;
}

namespace {

// The whole sound with another channel count, as new blocks.
bool convertSound(const Sound& sound, int channels, Sound& out, IProgress& progress) {
  SourceRef reader = openBlockReader(sound);
  convertChannels(reader, channels);
  // Checking the count afterwards refuses a conversion that did not take place.
  if (reader->channels != channels) return false;
  Sound converted;
  SinkRef writer = openBlockWriter(converted, reader->sampleRate, channels);
  TaskResult r = pumpRange(reader, writer, 0, soundLength(sound), progress);
  // A failed finish counts only when the pump itself succeeded, so Cancelled is not turned into
  // Failed.
  if (!writer->finish() && r == TaskResult::Done) r = TaskResult::Failed;
  // The writer is dropped before `converted`, which it was writing into, is moved into `out`.
  writer.reset();
  if (r != TaskResult::Done) return false;
  out = std::move(converted);
  out.sampleRate = sound.sampleRate;
  out.channels = static_cast<uint8_t>(channels);
  return true;
}

}  // namespace

TaskResult renderSelection(Sound& sound, int32_t start, int32_t end, RangeEffect& effect, IProgress& progress) {
  progress.setText(0, effect.name());
  progress.setText(1, effect.progressMessage());
  progress.setProgress(0);
  if (start < 0) start = 0;
  const int32_t length = soundLength(sound);
  if (end > length) end = length;
  if (end <= start) return TaskResult::Done;  // nothing selected: nothing rendered, nothing changed

  effect.setRange(start, end);
  TaskResult result = TaskResult::Done;
  // An effect that edits the sound itself returns true and reports its outcome through `result`,
  // and the streaming path below is skipped.
  if (effect.applyToSound(sound, progress, &result)) return result;

  SourceRef reader = openBlockReader(sound);
  result = effect.analyse(reader, progress);
  if (result != TaskResult::Done) return result;
  SourceRef filter = effect.build(reader);
  if (filter->status != kSourceReady) return TaskResult::Failed;
  // The splice is asked with the whole sound's length, e.g. Fade Out and Cut stretches inEnd to
  // that length so that everything after the range is dropped.
  const Splice s = effect.splice(length);
  if (!spliceFits(s, length)) return TaskResult::Failed;

  Sound rendered;
  {
    // The writer takes the filter's format, not the sound's, so an effect that changes the channel
    // count writes its own count.
    SinkRef writer = openBlockWriter(rendered, filter->sampleRate, filter->channels);
    // Only [s.start, s.outEnd) is rendered, and outEnd may fall before end, e.g. for an envelope
    // whose last point is below 255.
    result = pumpRange(filter, writer, s.start, s.outEnd, progress);
    if (!writer->finish() && result == TaskResult::Done) result = TaskResult::Failed;
  }
  filter.reset();
  reader.reset();
  if (result != TaskResult::Done) return result;  // `rendered` goes, and its block with it

  // A changed rate is refused. A changed channel count converts the whole sound first and splices
  // into the converted copy, so `sound` changes only when both steps succeed.
  if (rendered.channels != sound.channels || rendered.sampleRate != sound.sampleRate) {
    if (rendered.sampleRate != sound.sampleRate) return TaskResult::Failed;
    Sound converted;
    if (!convertSound(sound, rendered.channels, converted, progress)) return TaskResult::Failed;
    if (!replaceRange(converted, s.start, s.inEnd, rendered)) return TaskResult::Failed;
    sound = std::move(converted);
    return TaskResult::Done;
  }
  return replaceRange(sound, s.start, s.inEnd, rendered) ? TaskResult::Done : TaskResult::Failed;
}

bool spliceFits(const Splice& s, int32_t length) {
  return s.start >= 0 && s.inEnd >= s.start && s.outEnd >= s.start && s.inEnd <= length;
}

namespace {

class SpliceSource final : public SampleSource {
 public:
  SpliceSource(SourceRef input, SourceRef effect, Splice s, int32_t inputLength)
      : SampleSource(effect->sampleRate, effect->channels, std::max(input->peakBound, effect->peakBound)),
        input_(std::move(input)), effect_(std::move(effect)), s_(s) {
    // Head plus effect output plus tail, e.g. start 100, outEnd 150, inEnd 200 and inputLength
    // 1000 give 100 + 50 + 800 = 950, saturated to int32.
    const int64_t total = int64_t{s.start} + (int64_t{s.outEnd} - s.start) + (int64_t{inputLength} - s.inEnd);
    length_ = saturate32(total);
    if (input_->status != kSourceReady || effect_->status != kSourceReady) status = kSourceWrappedUnusable;
    if (input_->channels != effect_->channels || input_->sampleRate != effect_->sampleRate) {
      // An effect that changes the channel count covers the whole file (no unchanged parts).
      if (s.start != 0 || s.inEnd != inputLength) status = kSourceInvalidFormat;
    }
  }
  int32_t position() override { return position_; }
  int32_t length() override { return length_; }
  void seek(int32_t frame) override {
    position_ = frame;
    // Forgetting the part makes the next read seek its source.
    part_ = -1;
  }
  void read(int32_t* buffer, int32_t count) override {
    while (count > 0) {
      const int64_t p = position_;
      const int64_t effectEnd = int64_t{s_.start} + (int64_t{s_.outEnd} - s_.start);
      int part;
      int64_t from, limit;
      if (p < s_.start) {
        part = 0, from = p, limit = s_.start - p;
      } else if (p < effectEnd) {
        part = 1, from = p, limit = effectEnd - p;
      } else {
        // The tail maps output positions back to input positions from inEnd on and runs to the
        // input's end, so its limit is unbounded.
        part = 2, from = p - effectEnd + s_.inEnd, limit = INT32_MAX;
      }
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, limit));
      SampleSource& src = part == 1 ? *effect_ : *input_;
      // A source is seeked only when the part changes or the position is not where the last read
      // stopped, so consecutive reads stay contiguous.
      if (part != part_ || next_ != from) src.seek(saturate32(from));
      src.read(buffer, n);
      part_ = part;
      next_ = from + n;
      // The buffer advances by frames times channels, so the output's channel count must match
      // both sources.
      buffer += static_cast<size_t>(n) * channels;
      count -= n;
      position_ = saturate32(p + n);
    }
  }

 private:
  SourceRef input_, effect_;
  Splice s_;
  int32_t length_ = 0, position_ = 0;
  int part_ = -1;
  int64_t next_ = -1;
};

}  // namespace

SourceRef spliceStream(SourceRef input, SourceRef effect, const Splice& s, int32_t inputLength) {
  return makeSource<SpliceSource>(std::move(input), std::move(effect), s, inputLength);
}

}  // namespace tv
