#include "pipeline/Pump.h"

#include <algorithm>
#include <vector>

#include "pipeline/PeakLimiter.h"
#include "pipeline/Resampler.h"
#include "store/BlockStreams.h"

namespace tv {

void adaptFormat(SourceRef& source, int32_t sampleRate, int channels) {
  if (channels < source->channels) convertChannels(source, channels);
  if (sampleRate != source->sampleRate) source = resample(source, sampleRate);
  if (channels != source->channels) convertChannels(source, channels);
}

void limitPeak(SourceRef& source, int32_t limit) {
  if (source->peakBound > limit) source = makeSource<PeakLimiter>(source, limit);
}

TaskResult pumpStream(const std::string& title, SourceRef source, SinkRef sink, IProgress& progress) {
  progress.setText(0, title);
  progress.setText(1, "Veuillez patienter...");
  progress.setProgress(0);
  if (source->status != kSourceReady || !sink->usable()) return TaskResult::Failed;

  adaptFormat(source, sink->sampleRate, sink->channels);
  limitPeak(source, sink->ceiling());
  // A pair the converters do not handle (six channels into stereo, say) cannot be pumped.
  if (source->status != kSourceReady || source->sampleRate != sink->sampleRate ||
      source->channels != sink->channels)
    return TaskResult::Failed;

  // The length is asked again before every chunk: a decoder whose length is an estimate until its
  // data is decoded (a compressed WAV) is then pumped to its real end, not to its first guess.
  std::vector<int32_t> buffer(static_cast<size_t>(kFramesPerChunk) * sink->channels);
  int64_t done = 0;
  for (;;) {
    const int64_t left = int64_t{source->length()} - source->position();
    if (left <= 0) break;
    if (progress.pump()) return TaskResult::Cancelled;
    int32_t n = static_cast<int32_t>(std::min<int64_t>(left, kFramesPerChunk));
    source->read(buffer.data(), n);
    if (source->readStatus() != kSourceReady) return TaskResult::Failed;  // never write silence for lost audio
    sink->write(buffer.data(), n);
    if (sink->failed()) return TaskResult::Failed;
    done += n;
    progress.setProgress(static_cast<double>(done) / static_cast<double>(done + left - n));
  }
  return sink->failed() ? TaskResult::Failed : TaskResult::Done;
}

TaskResult pumpIntoSound(const std::string& title, Sound& target, SourceRef source, IProgress& progress) {
  SinkRef writer = openBlockWriter(target, source->sampleRate, source->channels);
  TaskResult result = pumpStream(title, source, writer, progress);
  // Whatever the result, the writer completes here and `target` takes what it holds; a writer that
  // lost data makes the whole operation fail.
  if (!writer->finish() && result == TaskResult::Done) result = TaskResult::Failed;
  return result;
}

}  // namespace tv
