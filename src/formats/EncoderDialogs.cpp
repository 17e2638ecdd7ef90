/*
 * Converts between stored encoder settings and the state of their dialogs. Choice lists are kept
 * as display strings whose leading number is the value, read back with atoi; stored values not in
 * a list snap to the nearest entry, indices out of range fall back to defaults, and typed text
 * must be a whole number or the conversion yields nothing.
 */
#include "formats/EncoderDialogs.h"

#include <algorithm>
#include <cstdlib>

#include "core/Path.h"
#include "formats/RawFormat.h"

namespace tv {

const char* const kMp3DialogTitle = "Pamètres de l'Encodeur MP3";
const char* const kOggDialogTitle = "Paramètres de l'Encodeur Ogg";
const char* const kFlacDialogTitle = "Paramètres de l'Encodeur Flac";
const char* const kAacDialogTitle = "Réglage automatique d'amplitude / Paramètres de l'Encodeur M4A";
const char* const kAmrDialogTitle = "AMR Encoder Settings";

namespace {

// numbered(0, 9, " (Highest)", " (Lowest)") gives "0 (Highest)", "1" … "9 (Lowest)"; atoi still
// reads the number in front of the label.
std::vector<std::string> numbered(int first, int last, const std::string& firstLabel, const std::string& lastLabel) {
  std::vector<std::string> v;
  for (int i = first; i <= last; ++i)
    v.push_back(std::to_string(i) + (i == first ? firstLabel : i == last ? lastLabel : std::string()));
  return v;
}

// The index itself is the value, which holds for lists numbered from 0 in steps of 1.
int indexWithin(const std::vector<std::string>& list, int index, int fallback) {
  return index >= 0 && index < static_cast<int>(list.size()) ? index : fallback;
}

// The value is the leading number of the entry.
int numberAt(const std::vector<std::string>& list, int index, int fallback) {
  return index >= 0 && index < static_cast<int>(list.size()) ? std::atoi(list[index].c_str()) : fallback;
}

// A typed decimal number, or nullopt when the text is not one.
std::optional<long> typedNumber(const std::string& text) {
  // Spaces may surround the number and a sign is accepted; anything else rejects: " 128 " gives
  // 128, while "12a" and "" give nothing. Text too large for a long saturates in strtol and is
  // left to the callers' range checks.
  size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const long v = std::strtol(text.c_str() + start, &end, 10);
  if (end == text.c_str() + start) return std::nullopt;
  while (*end == ' ') ++end;
  if (*end != '\0') return std::nullopt;
  return v;
}

}  // namespace

// Eighteen bit rates in kbit/s.
const std::vector<std::string>& mp3BitRateList() {
  static const std::vector<std::string> v = {"8",  "16",  "24",  "32",  "40",  "48",  "56",  "64",  "80",
                                             "96", "112", "128", "144", "160", "192", "224", "256", "320"};
  return v;
}

const std::vector<std::string>& mp3QualityList() {
  static const std::vector<std::string> v = numbered(0, 9, " (Highest)", " (Lowest)");
  return v;
}

const std::vector<std::string>& mp3ChannelModeList() {
  static const std::vector<std::string> v = {"Stereo", "Joint", "Force", "Mono"};
  return v;
}

const std::vector<std::string>& oggQualityList() {
  static const std::vector<std::string> v = numbered(0, 10, " (Lowest)", " (Highest)");
  return v;
}

const std::vector<std::string>& oggBitRateList() {
  // The MP3 rates from 32 to 224, thirteen entries, built once on first use.
  static const std::vector<std::string> v = [] {
    std::vector<std::string> out;
    for (const std::string& r : mp3BitRateList()) {
      const int n = std::atoi(r.c_str());
      if (n >= 32 && n <= 224) out.push_back(r);
    }
    return out;
  }();
  return v;
}

const std::vector<std::string>& channelList() {
  static const std::vector<std::string> v = {"Mono", "Stereo"};
  return v;
}

const std::vector<std::string>& flacCompressionList() {
  static const std::vector<std::string> v = numbered(0, 8, " (fastest)", " (best)");
  return v;
}

const std::vector<std::string>& flacRateList() { return rawDialogRates(); }

std::vector<std::string> amrModeList() {
  std::vector<std::string> v;
  for (int i = 0; i < kAmrModeCount; ++i) v.push_back(amrMode(i).label);
  return v;
}

// Ties go to the earlier entry, as only a strictly smaller distance replaces the best: 88 in the
// MP3 list sits 8 from both 80 and 96 and picks 80, index 8. An empty list gives 0.
int nearestListIndex(const std::vector<std::string>& list, int value) {
  int best = 0;
  long bestDistance = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    const long d = std::labs(static_cast<long>(std::atoi(list[i].c_str())) - value);
    if (bestDistance < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

// Stored rates snap to the nearest listed rate, quality is clamped to 0…9 and an unknown channel
// mode shows as Joint.
Mp3DialogState mp3DialogStateFor(const Mp3Settings& s) {
  Mp3DialogState d;
  d.constantBitRate = s.constantBitRate;
  d.cbrIndex = nearestListIndex(mp3BitRateList(), s.cbrBitRate);
  d.vbrMinIndex = nearestListIndex(mp3BitRateList(), s.vbrMinBitRate);
  d.vbrMaxIndex = nearestListIndex(mp3BitRateList(), s.vbrMaxBitRate);
  d.highQuality = s.highQuality;
  d.qualityIndex = std::clamp(s.vbrQuality, 0, 9);
  d.errorProtection = s.errorProtection;
  d.channelModeIndex = s.channelMode >= 0 && s.channelMode < 4 ? s.channelMode : kMp3Joint;
  return d;
}

// Indices outside the lists fall back to 128, 32 and 128 kbit/s, quality 4 and Joint, and the
// result goes through normalizedMp3.
Mp3Settings mp3SettingsFrom(const Mp3DialogState& d) {
  Mp3Settings s;
  s.constantBitRate = d.constantBitRate;
  s.cbrBitRate = numberAt(mp3BitRateList(), d.cbrIndex, 128);
  s.vbrMinBitRate = numberAt(mp3BitRateList(), d.vbrMinIndex, 32);
  s.vbrMaxBitRate = numberAt(mp3BitRateList(), d.vbrMaxIndex, 128);
  s.highQuality = d.highQuality;
  s.vbrQuality = indexWithin(mp3QualityList(), d.qualityIndex, 4);
  s.errorProtection = d.errorProtection;
  s.channelMode = indexWithin(mp3ChannelModeList(), d.channelModeIndex, kMp3Joint);
  return normalizedMp3(s);
}

OggDialogState oggDialogStateFor(const OggSettings& s) {
  OggDialogState d;
  d.qualityMode = s.qualityMode;
  d.qualityIndex = std::clamp(s.quality, 0, 10);
  d.minIndex = nearestListIndex(oggBitRateList(), s.minBitRate);
  d.maxIndex = nearestListIndex(oggBitRateList(), s.maxBitRate);
  // Any count of 2 or more shows as Stereo.
  d.channelIndex = s.channels >= 2 ? 1 : 0;
  d.stripComments = s.stripComments;
  return d;
}

// Quality mode at 4, 96 to 128 kbit/s, stereo.
OggDialogState oggDefaultState() {
  OggDialogState d;
  d.qualityMode = true;
  d.qualityIndex = 4;
  d.minIndex = nearestListIndex(oggBitRateList(), 96);
  d.maxIndex = nearestListIndex(oggBitRateList(), 128);
  d.channelIndex = 1;
  d.stripComments = false;
  return d;
}

OggSettings oggSettingsFrom(const OggDialogState& d) {
  OggSettings s;
  s.qualityMode = d.qualityMode;
  s.quality = indexWithin(oggQualityList(), d.qualityIndex, 4);
  // The fallbacks match the defaults: 96 and 128.
  s.minBitRate = numberAt(oggBitRateList(), d.minIndex, 96);
  s.maxBitRate = numberAt(oggBitRateList(), d.maxIndex, 128);
  s.channels = d.channelIndex == 1 ? 2 : 1;
  s.stripComments = d.stripComments;
  return s;
}

FlacDialogState flacDialogStateFor(const FlacSettings& s) {
  FlacDialogState d;
  d.compressionIndex = std::clamp(s.compression, 0, 8);
  d.rateText = std::to_string(s.sampleRate);
  d.channelIndex = s.channels >= 2 ? 1 : 0;
  return d;
}

std::optional<FlacSettings> flacSettingsFrom(const FlacDialogState& d) {
  FlacSettings s;
  s.compression = indexWithin(flacCompressionList(), d.compressionIndex, 4);
  s.channels = d.channelIndex == 1 ? 2 : 1;
  const std::optional<long> rate = typedNumber(d.rateText);
  if (!rate) return std::nullopt;
  // A typed 0 means 44100; clamping before the cast keeps huge values from wrapping, so they fail
  // the range check instead.
  s.sampleRate = *rate == 0 ? 44100 : static_cast<int32_t>(std::clamp<long>(*rate, -1, 10000000));
  if (s.sampleRate < kRawDialogMinRate || s.sampleRate > kRawDialogMaxRate) return std::nullopt;
  return s;
}

AacDialogState aacDialogStateFor(const AacSettings& s) {
  AacDialogState d;
  d.averageBitRate = s.averageBitRate;
  d.bitRateText = std::to_string(s.abrBitRate);
  d.qualityText = std::to_string(s.quality == 0 ? 100 : s.quality);
  d.forceMpeg2 = s.forceMpeg2;
  d.disableTns = s.disableTns;
  return d;
}

// The bit rate is checked before the quality, so only the first bad field is reported: field 0 is
// the bit rate, field 1 the quality. Both reject text that is not a number.
std::optional<AacSettings> aacSettingsFrom(const AacDialogState& d, std::string* reason, int* field) {
  AacSettings s;
  s.averageBitRate = d.averageBitRate;
  s.forceMpeg2 = d.forceMpeg2;
  s.disableTns = d.disableTns;
  const std::optional<long> rate = typedNumber(d.bitRateText);
  if (!rate || *rate < 8 || *rate > 576) {
    if (reason) *reason = "Veuillez saisir un débit entre 8 et 576 kbit/s.";
    if (field) *field = 0;
    return std::nullopt;
  }
  s.abrBitRate = static_cast<int>(*rate);
  const std::optional<long> quality = typedNumber(d.qualityText);
  if (!quality || *quality < 0 || *quality > 1000) {
    if (reason) *reason = "Veuillez saisir une qualité entre 0 et 1000.";
    if (field) *field = 1;
    return std::nullopt;
  }
  // A quality of 0 is stored as 100, matching how the state shows it.
  s.quality = *quality == 0 ? 100 : static_cast<int>(*quality);
  return s;
}

AmrSettings amrSettingsFrom(int listIndex) {
  AmrSettings s;
  // An index outside the mode table falls back to the default mode.
  s.mode = listIndex >= 0 && listIndex < kAmrModeCount ? listIndex : kDefaultAmrMode;
  return s;
}

SaveOptionsKind saveOptionsKindFor(const std::string& extension) {
  // An extension with no format row gets no save options.
  const FormatRow* row = formatForExtension(extension);
  return row ? row->options : SaveOptionsKind::NotSaved;
}

}  // namespace tv
