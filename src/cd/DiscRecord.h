// What is known of the disc in a drive: its table of contents (parsed from the drive's READ TOC
// answer, which is checked like any untrusted input), the standard CDDB disc id, and the names a
// CDDB server gave it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

struct CdTrack {
  std::string name;        // "Track 01" until a CDDB server names it
  int number = 0;          // 1-based
  int32_t start = 0;       // LBA
  int32_t end = 0;         // LBA of the next track (or the lead-out)
  bool data = false;       // control bit 0x04: listed and ripped like the others
  std::string extended;    // EXTT
  int seconds() const { return end > start ? (end - start) / 75 : 0; }
  int32_t sectors() const { return end - start; }
};

struct DiscRecord {
  std::vector<CdTrack> tracks;
  int32_t leadOut = 0;
  std::string artist, title, category, extended;
  int year = 0;
};

enum class TocStatus { Ok, TooShort, NoTracks, NoLeadOut, Disordered };

constexpr size_t kTocBufferBytes = 2048;
constexpr int kMaxCdTracks = 99;

// Parses a format-0 READ TOC answer with LBA addresses, of which `returned` bytes arrived. The
// declared length is believed only as far as the bytes at hand; at most 99 tracks; there must be at
// least one track, then the lead-out (0xAA), and the addresses may not go down.
TocStatus parseToc(const uint8_t* bytes, size_t returned, DiscRecord& disc);

// The standard CDDB disc id and the parts of the query that go with it: the playing time counts
// from the start of the first track, with both ends taken in whole seconds after the 150-sector
// lead-in, as every CDDB server and libdiscid compute it.
uint32_t cddbDiscId(const DiscRecord& disc);
std::string cddbDiscIdText(const DiscRecord& disc);  // "%08x"
// "cddb query 1802d003 3 150 18150 36150 722\n"
std::string cddbQueryLine(const DiscRecord& disc);

// "Track 01", "12:05", "CD-ROM 1".
std::string defaultTrackName(int number);
std::string trackLengthText(int seconds);
std::string driveLabel(int index);

}  // namespace tv
