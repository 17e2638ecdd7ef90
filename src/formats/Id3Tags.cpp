/*
 * Converts between the program's tag list and MP3 ID3 tags. For ID3v1.1 it reads and fills the
 * fixed 128-byte block at fixed offsets, converting Latin-1 text to and from UTF-8. writeId3v1File
 * first reads any block already in the file, so empty values keep that block's old bytes. For
 * ID3v2 it walks the frames of a tag read from the start of the file, undoes unsynchronisation,
 * skips frame extras, decodes the four text encodings into valid UTF-8, and maps the v2.2 and
 * v2.3/2.4 frame identifiers onto the same tag names. readMp3Tags falls back to ID3v2 only when
 * the file ends with no "TAG" block.
 */
#include "formats/Id3Tags.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/File.h"
#include "formats/TagFiles.h"

namespace tv {

namespace {

// Field offsets of the ID3v1.1 block.
constexpr int kTitleAt = 3, kArtistAt = 33, kAlbumAt = 63, kYearAt = 93, kCommentAt = 97;
constexpr int kFieldBytes = 30, kYearBytes = 4;
// Past this, an ID3v2 tag is not read whole (a larger one is read up to here: its text frames
// come first in practice, pictures after them).
constexpr size_t kMostId3v2Bytes = 16u << 20;

// Text of `bytes` up to the first zero, without the blanks some writers pad with.
std::string fieldText(const uint8_t* p, size_t bytes) {
  size_t n = 0;
  while (n < bytes && p[n] != 0) ++n;
  while (n > 0 && p[n - 1] == ' ') --n;
  // For example, both "Song" followed by zeros and "Song" followed by blanks give "Song".
  return latin1ToUtf8(std::string(reinterpret_cast<const char*>(p), n));
}

// An empty value sets nothing, so *any tells whether at least one tag was actually set.
void setIfAny(TagList& tags, const char* name, const std::string& value, bool* any) {
  if (value.empty()) return;
  setTag(tags, name, value);
  *any = true;
}

// A text field of `bytes` bytes whose last byte stays zero; empty values leave the field.
void putField(uint8_t* p, size_t bytes, const std::string& value, bool keepLastZero) {
  // With keepLastZero, a 30-byte title takes 29 characters at most. A longer value is cut after it
  // has been converted to Latin-1.
  const size_t room = keepLastZero ? bytes - 1 : bytes;
  if (!value.empty()) {
    const std::string latin = utf8ToLatin1(value);
    // The room is zeroed first so that, when a block is rewritten in place, no tail of an older
    // and longer value is left behind.
    std::memset(p, 0, room);
    std::memcpy(p, latin.data(), std::min(room, latin.size()));
  }
  if (keepLastZero) p[bytes - 1] = 0;
}

// Leading decimal digits as a number, 255 at most; -1 when the text does not start with a digit.
int leadingNumber(const std::string& text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // The number saturates digit by digit: "300" goes 3, 30, then 255. "12/20" stops at the slash
    // and gives 12.
    n = std::min(255, n * 10 + (c - '0'));
  }
  return n;
}

// ---- ID3v2 ----

uint32_t synchsafe(const uint8_t* p) { return (p[0] & 0x7Fu) << 21 | (p[1] & 0x7Fu) << 14 | (p[2] & 0x7Fu) << 7 | (p[3] & 0x7Fu); }
uint32_t bigEndian(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

// Undoes unsynchronisation: every 0xFF 0x00 becomes 0xFF.
std::vector<uint8_t> resynchronise(const uint8_t* p, size_t n) {
  std::vector<uint8_t> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(p[i]);
    // The zero after an FF is skipped, so FF 00 E0 becomes FF E0. A final FF is kept as it is.
    if (p[i] == 0xFF && i + 1 < n && p[i + 1] == 0x00) ++i;
  }
  return out;
}

void appendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-8 from the file, with every malformed sequence replaced by "?" (the tag list holds valid text).
std::string cleanUtf8(const uint8_t* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n;) {
    const uint8_t c = p[i];
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // The lead byte gives the count of continuation bytes. C0, C1 and F5–FF cannot start a
    // sequence, and a sequence that would run past n is also rejected.
    const int extra = c >= 0xF0 && c < 0xF5 ? 3 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : -1;
    if (extra < 0 || i + extra >= n) {
      out += '?';
      ++i;
      continue;
    }
    uint32_t cp = extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = cp << 6 | (p[i + k] & 0x3F);
    }
    const uint32_t least = extra == 1 ? 0x80 : extra == 2 ? 0x800 : 0x10000;
    // Overlong forms, values past U+10FFFF and surrogates become "?", and the scan starts again at
    // the next byte. For example, E0 80 80 decodes to 0, which is below 0x800, so it gives "?".
    if (!ok || cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
      out += '?';
      ++i;
      continue;
    }
    appendUtf8(out, cp);
    i += extra + 1;
  }
  return out;
}

std::string utf16Text(const uint8_t* p, size_t n, bool bigEndianOrder) {
  std::string out;
  for (size_t i = 0; i + 1 < n; i += 2) {
    uint32_t u = bigEndianOrder ? (p[i] << 8 | p[i + 1]) : (p[i + 1] << 8 | p[i]);
    // A high surrogate followed by a low one combines into one code point. For example, D800 DC00
    // gives U+10000.
    if (u >= 0xD800 && u < 0xDC00 && i + 3 < n) {
      const uint32_t lo = bigEndianOrder ? (p[i + 2] << 8 | p[i + 3]) : (p[i + 3] << 8 | p[i + 2]);
      if (lo >= 0xDC00 && lo < 0xE000) {
        appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        i += 2;
        continue;
      }
    }
    // A lone surrogate becomes "?". An odd trailing byte is dropped by the loop condition.
    appendUtf8(out, u >= 0xD800 && u < 0xE000 ? '?' : u);
  }
  return out;
}

// Where the string in `encoding` starting at `p` ends (its terminator excluded), and where the next
// one starts.
size_t stringEnd(const uint8_t* p, size_t n, int encoding, size_t* next) {
  // A UTF-16 string ends at a zero pair on a two-byte boundary. If there is none, the string runs
  // to n and next is n.
  if (encoding == 1 || encoding == 2) {
    size_t i = 0;
    while (i + 1 < n && !(p[i] == 0 && p[i + 1] == 0)) i += 2;
    if (i + 1 >= n) i = n;
    *next = std::min(n, i + 2);
    return i;
  }
  size_t i = 0;
  while (i < n && p[i] != 0) ++i;
  *next = std::min(n, i + 1);
  return i;
}

// One string of a frame in its encoding (0 ISO-8859-1, 1 UTF-16 with BOM, 2 UTF-16BE, 3 UTF-8).
std::string decodeString(const uint8_t* p, size_t n, int encoding) {
  switch (encoding) {
    case 0: return latin1ToUtf8(std::string(reinterpret_cast<const char*>(p), n));
    case 1: {
      if (n >= 2 && p[0] == 0xFE && p[1] == 0xFF) return utf16Text(p + 2, n - 2, true);
      if (n >= 2 && p[0] == 0xFF && p[1] == 0xFE) return utf16Text(p + 2, n - 2, false);
      return utf16Text(p, n, false);  // no BOM: the common little-endian
    }
    case 2: return utf16Text(p, n, true);
    case 3: return cleanUtf8(p, n);
    default: return std::string();
  }
}

// The first string of a text frame's body (the encoding byte first).
std::string textFrame(const uint8_t* p, size_t n) {
  if (n < 1) return std::string();
  size_t next;
  // Only the first string is kept, because stringEnd stops at the first terminator and later
  // values in the same frame are ignored.
  const size_t end = stringEnd(p + 1, n - 1, p[0], &next);
  return decodeString(p + 1, end, p[0]);
}

// A comment frame: encoding, language (3), description, text. *emptyDescription tells whether the
// description was empty (the comment proper, not a player's private note).
std::string commentFrame(const uint8_t* p, size_t n, bool* emptyDescription) {
  if (n < 4) return std::string();
  const int encoding = p[0];
  size_t next;
  // This skips the encoding byte and the three language bytes.
  const size_t descEnd = stringEnd(p + 4, n - 4, encoding, &next);
  *emptyDescription = descEnd == 0 || (encoding == 1 && descEnd == 2);  // a lone BOM
  size_t unused;
  // next points just past the description's terminator, where the text begins.
  const uint8_t* text = p + 4 + next;
  const size_t left = n - 4 - next;
  return decodeString(text, stringEnd(text, left, encoding, &unused), encoding);
}

// "(17)", "(17)Rock", "17" or a name: the name.
std::string genreText(const std::string& value) {
  std::string v = value;
  // For example, "(17)Rock" gives "Rock", while "(17)" is cut down to "17" and looked up below.
  if (v.size() > 2 && v[0] == '(' && v[1] >= '0' && v[1] <= '9') {
    const size_t close = v.find(')');
    if (close != std::string::npos) {
      const std::string rest = v.substr(close + 1);
      if (!rest.empty()) return rest;
      v = v.substr(1, close - 1);
    }
  }
  // Only one to three digits are looked up. A number that genreName does not know is kept as
  // digits.
  if (!v.empty() && v.find_first_not_of("0123456789") == std::string::npos && v.size() <= 3) {
    const char* name = genreName(std::stoi(v));
    if (name) return name;
  }
  return v;
}

// Both tag generations map to one tag name. The empty v2.2 entry of TDRC never matches, because
// every id has 3 or 4 characters.
const char* tagForFrame(const std::string& id) {
  static const struct {
    const char* v22;
    const char* v23;
    const char* tag;
  } kFrames[] = {{"TT2", "TIT2", kTagTitle}, {"TP1", "TPE1", kTagArtist}, {"TAL", "TALB", kTagAlbum},
                 {"TCO", "TCON", kTagGenre}, {"TRK", "TRCK", kTagTrack},  {"TYE", "TYER", kTagDate},
                 {"", "TDRC", kTagDate},    {"COM", "COMM", kTagComment}};
  for (const auto& f : kFrames)
    if (id == f.v22 || id == f.v23) return f.tag;
  return nullptr;
}

}  // namespace

bool parseId3v1(const uint8_t* b, TagList& tags) {
  if (std::memcmp(b, "TAG", 3) != 0) return false;
  bool any = false;
  // Each field's last byte is taken as zero: 29 characters at most.
  setIfAny(tags, kTagTitle, fieldText(b + kTitleAt, kFieldBytes - 1), &any);
  setIfAny(tags, kTagArtist, fieldText(b + kArtistAt, kFieldBytes - 1), &any);
  setIfAny(tags, kTagAlbum, fieldText(b + kAlbumAt, kFieldBytes - 1), &any);
  setIfAny(tags, kTagDate, fieldText(b + kYearAt, kYearBytes), &any);
  // The v1.1 layout is a zero at byte 125 followed by a non-zero track byte. Otherwise the comment
  // covers 29 bytes, and byte 126 is not read.
  if (b[125] == 0 && b[126] != 0) {
    setIfAny(tags, kTagComment, fieldText(b + kCommentAt, 28), &any);
    setIfAny(tags, kTagTrack, std::to_string(b[126]), &any);
  } else {
    setIfAny(tags, kTagComment, fieldText(b + kCommentAt, 29), &any);
  }
  const char* genre = genreName(b[127]);
  // The genre byte always gives a value, either a known name or its number as text. Together with
  // the return below, any "TAG" block counts as tags found.
  setIfAny(tags, kTagGenre, genre ? std::string(genre) : std::to_string(b[127]), &any);
  return true;
}

void fillId3v1(const TagList& tags, uint8_t* b) {
  std::memcpy(b, "TAG", 3);
  putField(b + kTitleAt, kFieldBytes, getTag(tags, kTagTitle), true);
  putField(b + kArtistAt, kFieldBytes, getTag(tags, kTagArtist), true);
  putField(b + kAlbumAt, kFieldBytes, getTag(tags, kTagAlbum), true);
  // The four-byte year has no terminator, so "2024" fills it completely.
  putField(b + kYearAt, kYearBytes, getTag(tags, kTagDate), false);
  putField(b + kCommentAt, 29, getTag(tags, kTagComment), true);  // byte 125 stays zero
  const std::string track = getTag(tags, kTagTrack);
  // A track value with no leading digits writes 0. "07/12" writes 7.
  if (!track.empty()) b[126] = static_cast<uint8_t>(std::max(0, leadingNumber(track)));
  const std::string genre = getTag(tags, kTagGenre);
  if (!genre.empty()) {
    // A value that starts with digits is taken as the number. Otherwise the name is looked up, and
    // an unknown name leaves the byte as it is.
    const int number = leadingNumber(genre) >= 0 ? leadingNumber(genre) : genreNumber(genre);
    if (number >= 0) b[127] = static_cast<uint8_t>(number);
  }
}

bool parseId3v2(const uint8_t* data, size_t size, TagList& tags) {
  if (size < 10 || std::memcmp(data, "ID3", 3) != 0) return false;
  const int major = data[3];
  const uint8_t flags = data[5];
  // Only major versions 2 to 4 are read. A revision byte of FF, or a size byte with its top bit
  // set, marks a header that cannot be right.
  if (major < 2 || major > 4 || data[4] == 0xFF) return false;
  if ((data[6] | data[7] | data[8] | data[9]) & 0x80) return false;
  if (major == 2 && (flags & 0x40)) return false;  // compressed v2.2: no defined scheme
  const size_t declared = synchsafe(data + 6);
  // If the tag declares more bytes than are present, only the bytes present are parsed.
  const size_t available = std::min(declared, size - 10);
  std::vector<uint8_t> body(data + 10, data + 10 + available);
  const bool wholeUnsync = (flags & 0x80) != 0;
  // In v2.2 and v2.3 the whole-tag flag covers the frame headers too, so it is undone before the
  // walk. In v2.4 it is undone frame by frame below.
  if (wholeUnsync && major < 4) body = resynchronise(body.data(), body.size());

  size_t at = 0;
  if (major >= 3 && (flags & 0x40)) {
    if (body.size() < 4) return false;
    // The v2.3 extended header size leaves out its own four size bytes, while the v2.4 size counts
    // them.
    const size_t ext = major == 3 ? bigEndian(body.data(), 4) + 4 : synchsafe(body.data());
    if (ext > body.size()) return false;
    at = ext;
  }
  const size_t idBytes = major == 2 ? 3 : 4;
  const size_t headerBytes = major == 2 ? 6 : 10;
  bool any = false, haveComment = false;
  while (at + headerBytes <= body.size()) {
    const uint8_t* h = body.data() + at;
    if (h[0] == 0) break;  // padding
    const std::string id(reinterpret_cast<const char*>(h), idBytes);
    const size_t frameSize = major == 2 ? bigEndian(h + 3, 3) : major == 3 ? bigEndian(h + 4, 4) : synchsafe(h + 4);
    // The subtraction cannot wrap, because the loop condition keeps at + headerBytes within the
    // body.
    if (frameSize > body.size() - at - headerBytes) break;  // runs past the tag: the rest is not trusted
    const uint8_t* p = h + headerBytes;
    size_t n = frameSize;
    // at moves past the frame before any continue, so an unknown or skipped frame never stalls the
    // walk.
    at += headerBytes + frameSize;
    const char* tag = tagForFrame(id);
    if (!tag) continue;
    std::vector<uint8_t> frame;
    if (major >= 3) {
      const uint8_t format = h[9];
      if (major == 3 && (format & 0xC0)) continue;                          // compressed or encrypted
      if (major == 4 && (format & 0x0C)) continue;                          // compressed or encrypted
      size_t skip = 0;
      // The group id byte and the v2.4 data-length field come before the frame's data and are
      // stepped over.
      if ((major == 3 && (format & 0x20)) || (major == 4 && (format & 0x40))) skip += 1;  // group id
      if (major == 4 && (format & 0x01)) skip += 4;                                      // data length
      if (skip > n) continue;
      p += skip;
      n -= skip;
      if (major == 4 && ((format & 0x02) || wholeUnsync)) {
        // frame owns the resynchronised bytes, and it must outlive p, which now points into it.
        frame = resynchronise(p, n);
        p = frame.data();
        n = frame.size();
      }
    }
    std::string value;
    if (tag == kTagComment) {
      bool emptyDescription = false;
      value = commentFrame(p, n, &emptyDescription);
      // The comment proper has no description; a described one only when nothing better comes.
      if (value.empty() || (haveComment && !emptyDescription)) continue;
      if (emptyDescription) haveComment = true;
    } else {
      value = textFrame(p, n);
      if (tag == kTagGenre) value = genreText(value);
      // A track like "3/12" keeps only "3".
      if (tag == kTagTrack) value = value.substr(0, value.find('/'));
    }
    setIfAny(tags, tag, value, &any);
  }
  return any;
}

bool readMp3Tags(TagList& tags, const std::string& path) {
  File f;
  if (!openTagFile(f, path, File::Mode::Read)) return false;
  const int64_t size = f.size();
  if (size >= static_cast<int64_t>(kId3v1Size)) {
    uint8_t block[kId3v1Size];
    if (f.seek(size - static_cast<int64_t>(kId3v1Size)) && f.read(block, kId3v1Size) == kId3v1Size &&
        parseId3v1(block, tags))
      return true;
  }
  uint8_t header[10];
  if (!f.seek(0) || f.read(header, 10) != 10 || std::memcmp(header, "ID3", 3) != 0) return false;
  const size_t declared = synchsafe(header + 6);
  // The read is bounded by the declared size, the cap, and what the file holds after the header.
  // size is at least 10 here, because the header read succeeded.
  const size_t wanted = std::min<size_t>({declared, kMostId3v2Bytes, static_cast<size_t>(size - 10)});
  std::vector<uint8_t> data(10 + wanted);
  std::memcpy(data.data(), header, 10);
  const size_t got = f.read(data.data() + 10, wanted);
  // got may fall short of wanted. The tag is parsed over what was actually read.
  return parseId3v2(data.data(), 10 + got, tags);
}

bool writeId3v1File(const TagList& tags, const std::string& path) {
  File f;
  if (!openTagFile(f, path, File::Mode::Update)) return false;
  const int64_t size = f.size();
  uint8_t block[kId3v1Size] = {};
  int64_t at = size;
  // A file shorter than a block, or one whose last 128 bytes do not start with "TAG", gets a
  // zeroed block appended at its end.
  if (size >= static_cast<int64_t>(kId3v1Size)) {
    if (!f.seek(size - static_cast<int64_t>(kId3v1Size)) || f.read(block, kId3v1Size) != kId3v1Size) return false;
    if (std::memcmp(block, "TAG", 3) == 0)
      at = size - static_cast<int64_t>(kId3v1Size);
    else
      std::memset(block, 0, sizeof block);
  }
  fillId3v1(tags, block);
  // close is part of the result, so a failed final write is reported as false.
  return f.seek(at) && f.write(block, kId3v1Size) && f.close();
}

}  // namespace tv
