/*
 * Encodes and decodes the little-endian byte layout of project and bookmark files, with UTF-8
 * helpers for their texts. ByteWriter gathers bytes in a string. When bound to a file it writes
 * them out each time 64 KiB gather, on flush and on destruction, and after the first failed write
 * it discards the rest. ByteReader counts down the bytes that remain and checks every read and
 * every stored length against that count. Once a check fails it stays failed, zero-filling numbers
 * and returning empty texts.
 */
#include "document/MarkBytes.h"

#include <bit>
#include <cstring>

namespace tv {

bool isValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    int more = 0;
    uint32_t cp = 0;
    // ASCII bytes stand alone. 0xC0 and 0xC1 are left out of the two-byte leads because they could
    // only start an overlong form.
    if (c < 0x80) { ++i; continue; }
    if (c >= 0xC2 && c <= 0xDF) { more = 1; cp = c & 0x1F; }
    else if (c >= 0xE0 && c <= 0xEF) { more = 2; cp = c & 0x0F; }
    else if (c >= 0xF0 && c <= 0xF4) { more = 3; cp = c & 0x07; }
    else return false;
    // All continuation bytes must lie inside the text: a lone 0xC3 as the last byte gives i + 1 ==
    // size and fails.
    if (i + static_cast<size_t>(more) >= s.size()) return false;
    for (int k = 1; k <= more; ++k) {
      const uint8_t d = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // After decoding, this refuses overlong three- and four-byte forms, values past U+10FFFF (an
    // F4 lead with a high second byte) and surrogate halves.
    if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += static_cast<size_t>(more) + 1;
  }
  return true;
}

size_t utf8Characters(std::string_view s) {
  size_t n = 0;
  for (char c : s)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
  return n;
}

namespace {
// Writes at most three bytes, which covers its callers: foldCase passes values decoded from two
// bytes, and cp1252ToUtf8 passes single bytes or 16-bit table entries.
void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) out += static_cast<char>(cp);
  else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}
// Windows-1252 codes 0x80 … 0x9F.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
}  // namespace

std::string foldCase(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      ++i;
      continue;
    }
    // Only two-byte sequences, which hold Latin-1 and Latin Extended-A, are folded. Longer
    // sequences and stray bytes fall through to the plain byte copy below unchanged.
    if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
      uint32_t cp = (uint32_t{c} & 0x1F) << 6 | (static_cast<uint8_t>(s[i + 1]) & 0x3F);
      // Latin-1 capitals sit 0x20 below their small letters, so É (0xC9) becomes é (0xE9). 0xD7,
      // the multiplication sign, has no case and is skipped.
      if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) cp += 0x20;                    // À … Þ
      else if (cp == 0x178) cp = 0xFF;                                             // Ÿ
      else if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x131 && cp != 0x138 && cp != 0x149) {
        // Latin Extended-A pairs capitals and small letters side by side (even/odd, odd/even from Ĺ to Ň and Ź to Ž).
        const bool oddCapitals = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
        // Outside the odd ranges, Ā U+0100 is even and becomes ā U+0101. Inside 0x139 … 0x148, Ĺ
        // U+0139 is odd and becomes ĺ U+013A. Small letters are left as they are.
        if (oddCapitals ? (cp % 2 == 1) : (cp % 2 == 0)) cp += 1;
      }
      appendUtf8(out, cp);
      i += 2;
      continue;
    }
    out += static_cast<char>(c);
    ++i;
  }
  return out;
}

std::string cp1252ToUtf8(std::string_view text) {
  std::string out;
  for (char ch : text) {
    const uint8_t c = static_cast<uint8_t>(ch);
    // Bytes 0x80 … 0x9F go through the table. Every other byte is taken as the code point of the
    // same value, so 0xE9 becomes C3 A9.
    appendUtf8(out, c >= 0x80 && c < 0xA0 ? kCp1252High[c - 0x80] : c);
  }
  return out;
}

// ---- writer ----

void ByteWriter::int32(int32_t v) {
  // The low byte comes first whatever the host order: 0x01020304 is written as 04 03 02 01.
  const uint32_t u = static_cast<uint32_t>(v);
  const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
  buf_.append(b, 4);
  spill();
}

void ByteWriter::text(std::string_view utf8) {
  const size_t n = utf8.size();
  // Lengths up to 254 take one byte. From 255 on, a 255 marker and an int32 follow, so a 300-byte
  // text starts FF 2C 01 00 00; ByteReader::text reads it back the same way.
  if (n < 255) byte(static_cast<uint8_t>(n));
  else {
    byte(255);
    int32(static_cast<int32_t>(n));
  }
  raw(utf8.data(), n);
}

void ByteWriter::raw(const void* data, size_t n) {
  buf_.append(static_cast<const char*>(data), n);
  spill();
}

void ByteWriter::samples(const int32_t* v, size_t count) {
  const size_t at = buf_.size();
  // The space is grown once and filled in place. On a little-endian host the samples already have
  // the file's byte order and are copied whole.
  buf_.resize(at + count * 4);
  char* p = buf_.data() + at;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(p, v, count * 4);  // the file's order already
    spill();
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    const uint32_t u = static_cast<uint32_t>(v[i]);
    p[4 * i] = static_cast<char>(u & 0xFF);
    p[4 * i + 1] = static_cast<char>((u >> 8) & 0xFF);
    p[4 * i + 2] = static_cast<char>((u >> 16) & 0xFF);
    p[4 * i + 3] = static_cast<char>(u >> 24);
  }
  spill();
}

bool ByteWriter::flush() {
  // In memory mode nothing is written and the bytes stay in buf_ for bytes(). In file mode the
  // buffer is cleared even after a failure, so later writes are dropped without memory growing.
  if (!file_) return !failed_;
  if (!buf_.empty() && !failed_ && !file_->write(buf_.data(), buf_.size())) failed_ = true;
  buf_.clear();
  return !failed_;
}

// ---- reader ----

bool ByteReader::read(void* out, size_t n) {
  // A failed reader stays failed. The output is zeroed so that callers ignoring the result still
  // see defined values, and remaining_ shrinks only on success.
  if (failed_ || static_cast<int64_t>(n) > remaining_) {
    failed_ = true;
    std::memset(out, 0, n);
    return false;
  }
  if (file_) {
    if (file_->read(out, n) != n) {
      failed_ = true;
      std::memset(out, 0, n);
      return false;
    }
  } else {
    std::memcpy(out, mem_.data(), n);
    mem_.remove_prefix(n);
  }
  remaining_ -= static_cast<int64_t>(n);
  return true;
}

uint8_t ByteReader::byte() {
  uint8_t b = 0;
  read(&b, 1);
  return b;
}

int32_t ByteReader::int32() {
  uint8_t b[4];
  read(b, 4);
  return static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
}

std::string ByteReader::text() {
  // The length is checked against the byte limit and the remaining bytes before the string is
  // allocated, so a damaged length cannot cause a huge allocation.
  int64_t n = byte();
  if (n == 255) n = int32();
  if (failed_ || n < 0 || n > kMaxMarkTextBytes || n > remaining_) {
    failed_ = true;
    return {};
  }
  std::string s(static_cast<size_t>(n), '\0');
  read(s.data(), s.size());
  if (failed_ || !isValidUtf8(s)) {
    failed_ = true;
    return {};
  }
  return s;
}

std::string ByteReader::textV1() {
  char b[kV1TextBytes];
  // All 260 bytes are consumed even when the text is shorter, which keeps the reader in step with
  // the next field.
  if (!read(b, sizeof b)) return {};
  b[kV1TextBytes - 1] = '\0';  // a field without its terminator ends at its last byte
  return cp1252ToUtf8(std::string_view(b, std::strlen(b)));
}

bool ByteReader::skip(int64_t n) {
  if (failed_ || n < 0 || n > remaining_) {
    failed_ = true;
    return false;
  }
  if (file_) {
    const int64_t at = file_->tell();
    if (at < 0 || !file_->seek(at + n)) {
      failed_ = true;
      return false;
    }
  } else {
    mem_.remove_prefix(static_cast<size_t>(n));
  }
  remaining_ -= n;
  return true;
}

bool ByteReader::samples(int32_t* out, size_t count) {
  if constexpr (std::endian::native == std::endian::little) return read(out, count * 4);
  // On big-endian hosts the bytes pass through scratch_ and are reassembled into each int32.
  scratch_.resize(count * 4);
  if (!read(scratch_.data(), scratch_.size())) return false;
  const uint8_t* p = scratch_.data();
  for (size_t i = 0; i < count; ++i, p += 4)
    out[i] = static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24);
  return true;
}

}  // namespace tv
