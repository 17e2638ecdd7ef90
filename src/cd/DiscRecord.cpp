#include "cd/DiscRecord.h"

#include <algorithm>
#include <cstdio>

#include "cd/Mmc.h"

namespace tv {

namespace {
TocStatus parseTocInto(const uint8_t* bytes, size_t returned, DiscRecord& disc) {
  if (returned < 4) return TocStatus::TooShort;
  // The data length counts the bytes after itself; only the bytes that arrived are read.
  size_t available = std::min({static_cast<size_t>((bytes[0] << 8) | bytes[1]) + 2, returned, kTocBufferBytes});
  if (available < 4 + 8) return TocStatus::TooShort;
  size_t descriptors = (available - 4) / 8;
  if (descriptors < 2) return descriptors == 1 && bytes[4 + 2] == kLeadOutTrack ? TocStatus::NoTracks : TocStatus::TooShort;
  descriptors = std::min(descriptors, static_cast<size_t>(kMaxCdTracks + 1));
  int32_t previous = INT32_MIN;
  for (size_t i = 0; i < descriptors; ++i) {
    const uint8_t* d = bytes + 4 + 8 * i;
    const int32_t lba = static_cast<int32_t>((uint32_t(d[4]) << 24) | (uint32_t(d[5]) << 16) | (uint32_t(d[6]) << 8) | d[7]);
    if (lba < previous || lba < 0) return TocStatus::Disordered;
    previous = lba;
    if (d[2] == kLeadOutTrack) {
      if (i == 0) return TocStatus::NoTracks;
      disc.leadOut = lba;
      for (size_t t = 0; t < disc.tracks.size(); ++t)
        disc.tracks[t].end = t + 1 < disc.tracks.size() ? disc.tracks[t + 1].start : lba;
      return TocStatus::Ok;
    }
    CdTrack track;
    track.number = static_cast<int>(i) + 1;
    track.name = defaultTrackName(track.number);
    track.start = lba;
    track.data = (d[1] & 0x04) != 0;
    disc.tracks.push_back(track);
  }
  return TocStatus::NoLeadOut;
}
}  // namespace

TocStatus parseToc(const uint8_t* bytes, size_t returned, DiscRecord& disc) {
  disc = DiscRecord{};
  TocStatus status = parseTocInto(bytes, returned, disc);
  if (status != TocStatus::Ok) disc = DiscRecord{};  // nothing half-read stays
  return status;
}

namespace {
int digitSum(int32_t n) {
  int s = 0;
  for (; n > 0; n /= 10) s += n % 10;
  return s;
}
int32_t secondsAt(int32_t lba) { return (lba + kLeadInSectors) / kSectorsPerSecond; }
}  // namespace

uint32_t cddbDiscId(const DiscRecord& disc) {
  if (disc.tracks.empty()) return 0;
  uint32_t n = 0;
  for (const CdTrack& t : disc.tracks) n += static_cast<uint32_t>(digitSum(secondsAt(t.start)));
  const uint32_t total = static_cast<uint32_t>(secondsAt(disc.leadOut) - secondsAt(disc.tracks.front().start));
  return ((n % 255) << 24) | ((total & 0xFFFF) << 8) | static_cast<uint32_t>(disc.tracks.size() & 0xFF);
}

std::string cddbDiscIdText(const DiscRecord& disc) {
  char text[16];
  std::snprintf(text, sizeof text, "%08x", cddbDiscId(disc));
  return text;
}

std::string cddbQueryLine(const DiscRecord& disc) {
  std::string line = "cddb query " + cddbDiscIdText(disc) + " " + std::to_string(disc.tracks.size()) + " ";
  for (const CdTrack& t : disc.tracks) line += std::to_string(t.start + kLeadInSectors) + " ";
  line += std::to_string(secondsAt(disc.leadOut)) + "\n";
  return line;
}

std::string defaultTrackName(int number) {
  char text[24];
  std::snprintf(text, sizeof text, "Track %.2d", number);
  return text;
}

std::string trackLengthText(int seconds) {
  char text[24];
  std::snprintf(text, sizeof text, "%d:%.2d", seconds / 60, seconds % 60);
  return text;
}

std::string driveLabel(int index) { return "CD-ROM " + std::to_string(index + 1); }

}  // namespace tv
