#include "audio/PlayStages.h"

#include <cmath>
#include <limits>

#include "document/AudioDocument.h"
#include "pipeline/Resampler.h"
#include "store/BlockStreams.h"

namespace tv {

LoopSource::LoopSource(SourceRef wrapped, int32_t start, int32_t end) : FilterSource(std::move(wrapped)), start_(start), end_(end) {
  if (start_ < 0) start_ = 0;
  if (end_ < start_) end_ = start_;
}

int32_t LoopSource::length() {
  if (end_ <= start_) return input->position();  // nothing to repeat: ended
  return std::numeric_limits<int32_t>::max();
}

void LoopSource::seek(int32_t frame) { input->seek(frame); }

void LoopSource::read(int32_t* buffer, int32_t count) {
  if (end_ <= start_) {
    input->read(buffer, count);  // zeros or what is left: callers stop at length()
    return;
  }
  while (count > 0) {
    int32_t pos = input->position();
    if (pos >= end_) {
      input->seek(start_);
      pos = start_;
    }
    const int32_t n = end_ - pos < count ? end_ - pos : count;
    input->read(buffer, n);
    buffer += static_cast<size_t>(n) * channels;
    count -= n;
  }
}

namespace {

// Carries another stage under a different rate label (a resampled source played at the old rate).
class RelabelSource final : public FilterSource {
 public:
  RelabelSource(SourceRef wrapped, int32_t rate) : FilterSource(std::move(wrapped)) { sampleRate = rate; }
  void read(int32_t* buffer, int32_t count) override { input->read(buffer, count); }
};

}  // namespace

SourceRef changeSpeed(SourceRef source, double factor) {
  if (factor == 1.0 || factor <= 0) return source;
  const int32_t rate = source->sampleRate;
  const double target = std::floor(rate / factor + 0.5);
  if (target < 1 || target > 2147483647.0) return source;
  SourceRef resampled = makeSource<Resampler>(source, static_cast<int32_t>(target));
  return makeSource<RelabelSource>(resampled, rate);
}

double playSpeedFactor(int32_t playSpeed) {
  return playSpeed == 0 ? 0.5 : playSpeed == 2 ? 1.5 : 1.0;
}

int32_t PlayMapping::documentPosition(int32_t playerPosition) const {
  double d = std::floor(playerPosition * factor + 0.5);
  if (loop && loopEnd > loopStart && d >= loopEnd) d = loopStart + std::fmod(d - loopStart, double(loopEnd - loopStart));
  return d < 0 ? 0 : d > 2147483647.0 ? 2147483647 : static_cast<int32_t>(d);
}

int32_t PlayMapping::playerPosition(int32_t documentFrame) const {
  const double p = std::floor(documentFrame / factor + 0.5);
  return p < 0 ? 0 : p > 2147483647.0 ? 2147483647 : static_cast<int32_t>(p);
}

int32_t playStartFrame(const AudioDocument& doc) {
  const bool hasSelection = doc.selectionStart < doc.selectionEnd;
  // A drag from left to right leaves the cursor at the selection's end; playing from there would
  // play nothing, which reads as "Play is broken".
  if (hasSelection && doc.cursor >= doc.selectionEnd) return doc.selectionStart < 0 ? 0 : doc.selectionStart;
  return doc.cursor;
}

PlaySource buildPlaySource(const AudioDocument& doc, int32_t playSpeed, bool repeat) {
  PlaySource ps;
  const int32_t length = soundLength(doc.sound);
  const bool hasSelection = doc.selectionStart < doc.selectionEnd;
  if (hasSelection && doc.selectionEnd < length) {
    Sound cut(doc.sound);
    deleteTail(cut, doc.selectionEnd < 0 ? 0 : doc.selectionEnd);
    ps.source = openBlockReader(cut);
  } else {
    ps.source = openBlockReader(doc.sound);
  }
  ps.source->seek(playStartFrame(doc));
  if (repeat) {
    PlayMapping& m = ps.map;
    m.loop = true;
    m.loopStart = hasSelection ? doc.selectionStart : 0;
    m.loopEnd = hasSelection ? doc.selectionEnd : length;
    if (m.loopEnd > length) m.loopEnd = length;
    ps.source = makeSource<LoopSource>(ps.source, m.loopStart, m.loopEnd);
  }
  ps.map.factor = playSpeedFactor(playSpeed);
  ps.source = changeSpeed(ps.source, ps.map.factor);
  return ps;
}

}  // namespace tv
