#include "cd/IsoNames.h"

#include <algorithm>
#include <cstdlib>

namespace tv {
namespace {

// Next code point of UTF-8 text; invalid bytes come out one at a time as 0xFFFFFFFF.
uint32_t nextCodePoint(std::string_view s, size_t& i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = c >= 0xF0 && c <= 0xF4 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
  if (extra < 0 || i + extra >= s.size()) {
    ++i;
    return 0xFFFFFFFFu;
  }
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) {
      ++i;
      return 0xFFFFFFFFu;
    }
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Over-long forms, surrogates and code points past U+10FFFF are not characters.
  static const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
  if (cp < least[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
    ++i;
    return 0xFFFFFFFFu;
  }
  i += 1 + extra;
  return cp;
}

bool dChar(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// Upper-cased ASCII letters, digits and "_" of `part`, at most `limit` of them.
std::string filtered(std::string_view part, size_t limit) {
  std::string out;
  for (char c : part) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (dChar(c) && out.size() < limit) out += c;
  }
  return out;
}

// Where the extension starts: the last dot, unless the name starts with it (".profile").
size_t extensionDot(std::string_view name) {
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

char16_t foldCase(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  // Latin-1 small letters (à … þ, but not ÷) fold onto their capitals, as Windows compares them.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  return c;
}

std::u16string folded(std::u16string s) {
  for (char16_t& c : s) c = foldCase(c);
  return s;
}

}  // namespace

PrimaryStem primaryStem(std::string_view name) {
  const size_t dot = extensionDot(name);
  PrimaryStem stem;
  stem.base = filtered(name.substr(0, dot), kPrimaryBaseChars);
  if (stem.base.empty()) stem.base = "_";
  if (dot != std::string_view::npos) stem.ext = filtered(name.substr(dot + 1), kPrimaryExtChars);
  return stem;
}

std::u16string jolietText(std::string_view utf8) {
  std::u16string out;
  size_t i = 0;
  while (i < utf8.size()) {
    const uint32_t cp = nextCodePoint(utf8, i);
    const bool forbidden = cp < 0x20 || cp == '*' || cp == '/' || cp == ':' || cp == ';' || cp == '?' ||
                           cp == '\\' || cp > 0xFFFF;
    out += forbidden ? u'_' : static_cast<char16_t>(cp);
  }
  return out;
}

JolietStem jolietStem(std::string_view name) {
  const size_t dot = extensionDot(name);
  JolietStem stem;
  stem.base = jolietText(name.substr(0, dot));
  if (dot != std::string_view::npos) stem.ext = jolietText(name.substr(dot));
  if (stem.base.size() > kJolietBaseChars) stem.base.resize(kJolietBaseChars);
  if (stem.ext.size() > kJolietExtChars) stem.ext.resize(kJolietExtChars);
  return stem;
}

bool FolderNames::primary(std::string_view name, bool folder, std::string& out) {
  const PrimaryStem stem = primaryStem(name);
  const std::string ext = stem.ext.empty() ? std::string() : "." + stem.ext;
  for (int n = 1; n <= kPrimaryLastNumber; ++n) {
    std::string base = stem.base;
    if (n > 1) {
      const std::string number = std::to_string(n);
      base = base.substr(0, std::min(base.size(), kPrimaryBaseChars - number.size())) + number;
    }
    const std::string key = base + ext;
    if (primary_.insert(key).second) {
      out = folder ? key : key + ";1";
      return true;
    }
  }
  return false;
}

bool FolderNames::joliet(std::string_view name, std::u16string& out) {
  const JolietStem stem = jolietStem(name);
  // Numbers run as far as the base's room allows; a folder holds far fewer entries.
  for (int n = 1; n < 100000000; ++n) {
    std::u16string base = stem.base;
    if (n > 1) {
      std::u16string number = u"~";
      for (char c : std::to_string(n)) number += static_cast<char16_t>(c);
      base = base.substr(0, std::min(base.size(), kJolietBaseChars - number.size())) + number;
    }
    const std::u16string full = base + stem.ext;
    if (joliet_.insert(folded(full)).second) {
      out = full;
      return true;
    }
  }
  return false;
}

bool isoNameLess(std::string_view a, std::string_view b) {
  struct Parts {
    std::string_view name, ext;
    int version;
  };
  const auto split = [](std::string_view s) {
    Parts p{s, {}, 0};
    const size_t semi = s.find(';');
    if (semi != std::string_view::npos) {
      p.version = std::atoi(std::string(s.substr(semi + 1)).c_str());
      s = s.substr(0, semi);
    }
    const size_t dot = s.find('.');
    p.name = s.substr(0, dot);
    p.ext = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
    return p;
  };
  const auto padded = [](std::string_view x, std::string_view y) {
    const size_t n = std::max(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
      const unsigned char cx = i < x.size() ? static_cast<unsigned char>(x[i]) : ' ';
      const unsigned char cy = i < y.size() ? static_cast<unsigned char>(y[i]) : ' ';
      if (cx != cy) return cx < cy ? -1 : 1;
    }
    return 0;
  };
  const Parts pa = split(a), pb = split(b);
  if (int c = padded(pa.name, pb.name)) return c < 0;
  if (int c = padded(pa.ext, pb.ext)) return c < 0;
  return pa.version > pb.version;
}

std::string primaryVolumeLabel(std::string_view label) {
  std::string out;
  for (char c : label) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((dChar(c) || c == ' ') && out.size() < kVolumeIdBytes) out += c;
  }
  out.resize(kVolumeIdBytes, ' ');
  return out;
}

std::u16string jolietVolumeLabel(std::string_view label) {
  std::u16string text = jolietText(label);
  if (text.size() > kVolumeIdBytes / 2) text.resize(kVolumeIdBytes / 2);
  return text;
}

}  // namespace tv
