// The text a CDDB server sends: reply codes, the match lines of a query, and the lines of a disc's
// entry (DTITLE, TTITLEn, EXTD, EXTTn) applied to a disc record. Server text is untrusted: indexes
// are checked against the disc's tracks, values are bounded, and the 8-bit text (UTF-8 or Latin-1
// depending on the server) is turned into UTF-8.
#pragma once
#include <cstddef>
#include <map>
#include <string>

#include "cd/DiscRecord.h"

namespace tv {

// The reply's leading three-digit code, or −1 when the line does not start with one.
int cddbReplyCode(const std::string& line);
inline bool cddbSucceeded(int code) { return code >= 200 && code <= 299; }

// "rock 1802d003 Artist / Album" → category and disc id; false when either is missing.
bool parseCddbMatch(const std::string& text, std::string& category, std::string& discId);

constexpr size_t kMaxCddbValue = 4096;  // a value longer than this (after joining its lines) is cut

// Collects entry lines: a value split over several lines of the same key is joined, as the
// protocol's long values are. apply() then names the disc's tracks.
class CddbEntry {
 public:
  void addLine(const std::string& line);
  void apply(DiscRecord& disc) const;

 private:
  std::map<std::string, std::string> values_;
};

// Text from the server as UTF-8: kept when it is valid UTF-8, read as Latin-1 otherwise; control
// characters become blanks.
std::string cddbTextToUtf8(const std::string& bytes);

}  // namespace tv
