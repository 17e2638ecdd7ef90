#include "effects/EffectRender.h"

#include <algorithm>
#include <vector>

#include "store/BlockStreams.h"
#include "pipeline/Pump.h"

namespace tv {

int pumpRange(SourceRef filter, SinkRef writer, int32_t start, int32_t end, IProgress& progress) {
  if (filter->status != kSourceReady || !writer->usable()) return 2;
  if (writer->channels != filter->channels || writer->sampleRate != filter->sampleRate) return 2;
  if (end <= start) return 0;  // an empty range writes nothing
  filter->seek(start);
  const int64_t total = int64_t{end} - start;
  // One buffer per render, sized by the stream that fills it (not by the document's format).
  std::vector<int32_t> buffer(static_cast<size_t>(kFramesPerChunk) * filter->channels);
  int64_t done = 0;
  while (done < total) {
    if (progress.pump()) return 1;
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kFramesPerChunk, total - done));
    filter->read(buffer.data(), n);
    writer->write(buffer.data(), n);
    if (writer->failed()) return 2;
    done += n;
    progress.setProgress(static_cast<double>(done) / static_cast<double>(total));
  }
  return 0;
}

namespace {

// The whole sound with another channel count, as new blocks.
bool convertSound(const Sound& sound, int channels, Sound& out, IProgress& progress) {
  SourceRef reader = openBlockReader(sound);
  convertChannels(reader, channels);
  if (reader->channels != channels) return false;
  Sound converted;
  SinkRef writer = openBlockWriter(converted, reader->sampleRate, channels);
  int r = pumpRange(reader, writer, 0, soundLength(sound), progress);
  if (!writer->finish() && r == 0) r = 2;
  writer.reset();
  if (r != 0) return false;
  out = std::move(converted);
  out.sampleRate = sound.sampleRate;
  out.channels = static_cast<uint8_t>(channels);
  return true;
}

}  // namespace

int renderSelection(Sound& sound, int32_t start, int32_t end, RangeEffect& effect, IProgress& progress) {
  progress.setText(0, effect.name());
  progress.setText(1, effect.progressMessage());
  progress.setProgress(0);
  if (start < 0) start = 0;
  const int32_t length = soundLength(sound);
  if (end > length) end = length;
  if (end <= start) return 0;  // nothing selected: nothing rendered, nothing changed

  effect.setRange(start, end);
  int result = 0;
  if (effect.applyToSound(sound, progress, &result)) return result;

  SourceRef reader = openBlockReader(sound);
  result = effect.analyse(reader, progress);
  if (result != 0) return result;
  SourceRef filter = effect.build(reader);
  if (filter->status != kSourceReady) return 2;
  const Splice s = effect.splice(length);
  if (s.start < 0 || s.inEnd < s.start || s.outEnd < s.start || s.inEnd > length) return 2;

  Sound rendered;
  {
    SinkRef writer = openBlockWriter(rendered, filter->sampleRate, filter->channels);
    result = pumpRange(filter, writer, s.start, s.outEnd, progress);
    if (!writer->finish() && result == 0) result = 2;
  }
  filter.reset();
  reader.reset();
  if (result != 0) return result;  // `rendered` goes, and its block with it

  if (rendered.channels != sound.channels || rendered.sampleRate != sound.sampleRate) {
    if (rendered.sampleRate != sound.sampleRate) return 2;
    Sound converted;
    if (!convertSound(sound, rendered.channels, converted, progress)) return 2;
    if (!replaceRange(converted, s.start, s.inEnd, rendered)) return 2;
    sound = std::move(converted);
    return 0;
  }
  return replaceRange(sound, s.start, s.inEnd, rendered) ? 0 : 2;
}

}  // namespace tv
