/*
 * Builds the speed and pitch stages, which act on the selection only. build cuts [start, end) out
 * with SliceSource, applies the chain for the mode, and records the result's length for splice. It
 * then shifts the result back to start with OffsetSource. The dialog titles, the percentage check
 * and the mapping from command-line names to modes, which the preview check combines, are defined
 * here too.
 */
#include "effects/SpeedPitchEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Int.h"
#include "effects/PhaseVocoder.h"
#include "pipeline/Resampler.h"
#include "pipeline/Pump.h"

namespace tv {

SliceSource::SliceSource(SourceRef in, int32_t start, int32_t end)
    : FilterSource(std::move(in)), start_(std::max(start, 0)), end_(std::max(end, std::max(start, 0))) {}

void SliceSource::read(int32_t* buffer, int32_t count) {
  const size_t C = channels;
  while (count > 0) {
    const int64_t p = position_;
    int32_t n;
    // Before frame 0, zeros fill up to frame 0; at or past the end, the rest of the request is
    // zeros.
    if (p < 0 || p >= length()) {  // outside the slice: silence up to its start or for ever
      n = p < 0 ? static_cast<int32_t>(std::min<int64_t>(count, -p)) : count;
      std::memset(buffer, 0, sizeof(int32_t) * static_cast<size_t>(n) * C);
    } else {
      n = static_cast<int32_t>(std::min<int64_t>(count, length() - p));
      const int32_t at = static_cast<int32_t>(start_ + p);
      // The input is seeked only when it is not already at the frame, so consecutive reads run
      // without a seek.
      if (input->position() != at) input->seek(at);
      input->read(buffer, n);
    }
    buffer += static_cast<size_t>(n) * C;
    count -= n;
    position_ = saturate32(p + n);
  }
}

// With offset 1000, input position 0 reports 1000, and seek(1500) seeks the input to 500.
int32_t OffsetSource::position() { return saturate32(int64_t{input->position()} + offset_); }
int32_t OffsetSource::length() { return saturate32(int64_t{input->length()} + offset_); }
void OffsetSource::seek(int32_t frame) { input->seek(saturate32(int64_t{frame} - offset_)); }

SpeedDialogText speedDialogText(SpeedMode mode) {
  switch (mode) {
    case SpeedMode::SpeedAndPitch:
      return {"Modification de Vitesse et de Hauteur Tonale", "Ajustement de Vitesse/Hauteur Tonale (%)"};
    case SpeedMode::Speed: return {"Modification de Vitesse", "Ajustement de Vitesse (%)"};
    case SpeedMode::Pitch: return {"Modification de Hauteur Tonale", "Ajustement de Hauteur Tonale (%)"};
  }
  return {"", ""};
}

std::optional<std::string> checkSpeedPercent(int32_t percent) {
  // Only 1…300 passes; the same message serves both bounds.
  if (percent > 300 || percent <= 0) return std::string(kSpeedTooHigh);
  return std::nullopt;
}

std::optional<SpeedMode> speedModeOf(const std::string& cliName) {
  if (cliName == "speed") return SpeedMode::SpeedAndPitch;
  if (cliName == "tempo") return SpeedMode::Speed;
  if (cliName == "pitch") return SpeedMode::Pitch;
  return std::nullopt;
}

std::optional<std::string> previewRefusal(const std::string& cliName, const std::vector<int32_t>& values) {
  // Names other than the three modes, or an empty value list, are never refused here.
  if (!speedModeOf(cliName) || values.empty()) return std::nullopt;
  return checkSpeedPercent(values[0]);
}

SpeedPitchEffect::SpeedPitchEffect(SpeedMode mode, int32_t percent)
    : mode_(mode), factor_(std::max(percent, 10) * 0.01) {}

std::string SpeedPitchEffect::undoLabel() const { return speedDialogText(mode_).title; }

namespace {

// Mode 0's stage: resampled to rate / x and labelled with the rate it came with.
SourceRef faster(SourceRef source, double x) {
  const int32_t rate = source->sampleRate;
  // 44100 Hz at x = 2 is resampled to 22050 and relabelled 44100, so it plays twice as fast. The
  // target is kept at least 1.
  const int32_t target = static_cast<int32_t>(std::clamp<int64_t>(std::llround(rate / x), 1, INT32_MAX));
  return makeSource<RelabelledSource>(resample(source, target), rate);
}

}  // namespace

SourceRef SpeedPitchEffect::build(SourceRef source) {
  // A source that is not ready is returned unchanged.
  if (source->status != kSourceReady) return source;
  SourceRef s = makeSource<SliceSource>(source, start_, end_);
  switch (mode_) {
    case SpeedMode::SpeedAndPitch: s = faster(s, factor_); break;
    case SpeedMode::Speed: s = timeStretch(s, factor_); break;
    // Stretching by 1 / x and then speeding up by x brings the length back near the original while
    // the pitch moves by x.
    case SpeedMode::Pitch: s = faster(timeStretch(s, 1.0 / factor_), factor_); break;
  }
  // newLength_ is set only here, so splice reflects the last build.
  newLength_ = s->length();
  return makeSource<OffsetSource>(s, start_);
}

Splice SpeedPitchEffect::splice(int32_t) const {
  return {start_, end_, saturate32(int64_t{start_} + newLength_)};
}

SourceRef FormatEffect::build(SourceRef source) {
  if (source->status != kSourceReady) return source;
  // A rate or channel count of 0 or less keeps the source's value. The length read afterwards lets
  // splice replace the whole sound.
  adaptFormat(source, rate_ > 0 ? rate_ : source->sampleRate, channels_ > 0 ? channels_ : source->channels);
  newLength_ = source->length();
  return source;
}

}  // namespace tv
