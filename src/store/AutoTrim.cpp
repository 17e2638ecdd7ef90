#include "store/AutoTrim.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/File.h"
#include "core/Int.h"
#include "store/BlockStore.h"
#include "store/SegmentGain.h"

namespace tv {

namespace {
constexpr int32_t kPeakGroup = 256;
}  // namespace

double thresholdLevelFactor(int32_t db) {
  db = static_cast<int32_t>(clamp64(db, -127, 127));
  return db <= -127 ? 0.0 : std::pow(10.0, db / 20.0);
}

TrimBounds autoTrimBounds(const Sound& sound, int32_t thresholdDb) {
  const int64_t length = soundLength(sound);
  const int channels = sound.channels;
  const int64_t groups = length / kPeakGroup + 1;
  const int64_t entryBytes = 2;
  std::vector<uint8_t> table(static_cast<size_t>(groups * channels * entryBytes), 0);
  int64_t p = 0;
  for (const Segment* s = sound.first; s; p += s->length, s = s->next) {
    if (s->block == NO_BLOCK || s->length <= 0) continue;
    const int64_t firstGroup = p / kPeakGroup;
    const int64_t lastGroup = std::min<int64_t>((p + s->length + kPeakGroup - 1) / kPeakGroup, groups);
    if (lastGroup <= firstGroup) continue;
    File file;
    if (!file.open(peakFilePath(s->block), File::Mode::Read)) continue;  // reads as no peaks
    const int64_t rowBytes = int64_t{channels} * entryBytes;
    std::vector<uint8_t> bytes(static_cast<size_t>((lastGroup - firstGroup) * rowBytes), 0);
    if (!file.seek(int64_t{s->offset} / kPeakGroup * rowBytes)) continue;
    const size_t got = file.read(bytes.data(), bytes.size());
    for (size_t i = 0; i < got; ++i) {
      // Scaled by the segment's gain and capped as a peak byte, as the waveform draws it; segments
      // sharing a group keep the larger value.
      uint8_t& cell = table[static_cast<size_t>(firstGroup * rowBytes) + i];
      cell = std::max(cell, scalePeakByte(bytes[i], s->gain));
    }
  }
  const int64_t top = table.empty() ? 0 : *std::max_element(table.begin(), table.end());
  const int64_t factor = static_cast<int64_t>(thresholdLevelFactor(thresholdDb) * UNITY_GAIN);
  const int64_t level = top * factor / UNITY_GAIN;
  const int64_t entries = groups * channels;
  auto loud = [&](int64_t entry) {
    return table[static_cast<size_t>(entry * 2)] > level || table[static_cast<size_t>(entry * 2 + 1)] > level;
  };
  TrimBounds r{0, static_cast<int32_t>(length)};
  for (int64_t e = channels; e < entries; ++e) {
    if (loud(e)) {
      r.start = static_cast<int32_t>(std::max<int64_t>(e / channels * kPeakGroup - kPeakGroup, 0));
      break;
    }
  }
  // Backwards from the last entry of the second-to-last group (the last group is partial).
  for (int64_t e = (groups - 1) * channels - 1; e >= 1; --e) {
    if (loud(e)) {
      r.end = static_cast<int32_t>(std::min<int64_t>((e / channels + 1) * kPeakGroup, length));
      break;
    }
  }
  return r;
}

}  // namespace tv
