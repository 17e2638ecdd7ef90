#include "cd/CddbEntry.h"

#include <cstdlib>

namespace tv {

int cddbReplyCode(const std::string& line) {
  if (line.size() < 3) return -1;
  for (int i = 0; i < 3; ++i)
    if (line[i] < '0' || line[i] > '9') return -1;
  if (line.size() > 3 && line[3] != ' ' && line[3] != '-') return -1;
  return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

bool parseCddbMatch(const std::string& text, std::string& category, std::string& discId) {
  size_t a = text.find_first_not_of(' ');
  if (a == std::string::npos) return false;
  size_t b = text.find(' ', a);
  if (b == std::string::npos) return false;
  size_t c = text.find_first_not_of(' ', b);
  if (c == std::string::npos) return false;
  size_t d = text.find(' ', c);
  category = text.substr(a, b - a);
  discId = text.substr(c, d == std::string::npos ? std::string::npos : d - c);
  // Both go back to the server in a command line: plain words only.
  for (const std::string* w : {&category, &discId})
    for (char ch : *w)
      if (static_cast<unsigned char>(ch) <= ' ' || ch == 0x7F) return false;
  return !category.empty() && !discId.empty() && discId.size() <= 16 && category.size() <= 32;
}

void CddbEntry::addLine(const std::string& line) {
  if (line.empty() || line[0] == '#') return;
  size_t eq = line.find('=');
  if (eq == std::string::npos || eq == 0 || eq > 32) return;
  std::string& value = values_[line.substr(0, eq)];
  value.append(line, eq + 1, std::string::npos);
  if (value.size() > kMaxCddbValue) value.resize(kMaxCddbValue);
}

namespace {

// The number after `prefix` in a key such as "TTITLE12"; −1 when the key is not that.
long keyIndex(const std::string& key, const char* prefix) {
  const size_t n = std::char_traits<char>::length(prefix);
  if (key.compare(0, n, prefix) != 0 || key.size() == n || key.size() > n + 3) return -1;
  long index = 0;
  for (size_t i = n; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return -1;
    index = index * 10 + (key[i] - '0');
  }
  return index;
}

}  // namespace

void CddbEntry::apply(DiscRecord& disc) const {
  const long tracks = static_cast<long>(disc.tracks.size());
  for (const auto& [key, raw] : values_) {
    const std::string value = cddbTextToUtf8(raw);
    if (key == "DTITLE") {
      size_t slash = value.find(" / ");
      if (slash == std::string::npos) {
        disc.title = value;
      } else {
        disc.artist = value.substr(0, slash);
        disc.title = value.substr(slash + 3);
      }
    } else if (key == "EXTD") {
      disc.extended = value;
      size_t year = value.find("YEAR");
      if (year != std::string::npos && year + 6 < value.size()) disc.year = std::atoi(value.c_str() + year + 6);
    } else if (key == "DYEAR") {
      if (!value.empty()) disc.year = std::atoi(value.c_str());
    } else if (long n = keyIndex(key, "TTITLE"); n >= 0) {
      if (n < tracks && !value.empty()) {
        disc.tracks[size_t(n)].name = value;
        disc.tracks[size_t(n)].number = static_cast<int>(n) + 1;
      }
    } else if (long e = keyIndex(key, "EXTT"); e >= 0) {
      if (e < tracks) disc.tracks[size_t(e)].extended = value;
    }
  }
}

std::string cddbTextToUtf8(const std::string& bytes) {
  auto validUtf8 = [&] {
    for (size_t i = 0; i < bytes.size();) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
      if (n == 9 || (n && c < 0xC2 && n == 1) || i + n >= bytes.size() + (n ? 0 : 1)) return false;
      for (size_t k = 1; k <= n; ++k)
        if ((static_cast<unsigned char>(bytes[i + k]) >> 6) != 2) return false;
      i += n + 1;
    }
    return true;
  };
  std::string out;
  if (validUtf8()) {
    out = bytes;
  } else {
    for (unsigned char c : bytes) {
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
      } else {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
    }
  }
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return out;
}

}  // namespace tv
