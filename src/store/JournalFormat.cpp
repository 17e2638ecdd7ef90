#include "store/JournalFormat.h"

#include <climits>
#include <cstring>

namespace tv {

namespace {

constexpr char kMagic[4] = {'T', 'V', 'R', 'J'};
constexpr uint8_t kVersion = 1;
constexpr int32_t kMaxRate = 1000000;
constexpr int64_t kSegmentBytes = 16;
constexpr int64_t kMinBookmarkBytes = 1 + 1 + 4 + 1 + 4;
constexpr int32_t kMaxTextBytes = 259 * 4;

uint32_t fnv1a(uint8_t kind, std::string_view bytes) {
  uint32_t h = 2166136261u;
  h = (h ^ kind) * 16777619u;
  for (char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

void put32(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  const char b[4] = {static_cast<char>(u & 0xFF), static_cast<char>((u >> 8) & 0xFF),
                     static_cast<char>((u >> 16) & 0xFF), static_cast<char>(u >> 24)};
  out.append(b, 4);
}

void putText(std::string& out, std::string_view s) {
  if (s.size() < 255) {
    out.push_back(static_cast<char>(s.size()));
  } else {
    out.push_back(static_cast<char>(255));
    put32(out, static_cast<int32_t>(s.size()));
  }
  out.append(s);
}

void putChain(std::string& out, const Sound& s) {
  put32(out, segmentCount(s));
  for (const Segment* n = s.first; n; n = n->next) {
    put32(out, n->block);
    put32(out, n->offset);
    put32(out, n->length);
    put32(out, n->gain);
  }
}

// Whole, well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool wellFormedUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<uint8_t>(s[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto d = static_cast<uint8_t>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static constexpr uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// A bounded reader over one payload: a read past the end fails it, and it stays failed.
class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool failed() const { return failed_; }
  int64_t remaining() const { return static_cast<int64_t>(b_.size() - at_); }
  uint8_t byte() {
    if (failed_ || at_ + 1 > b_.size()) return fail();
    return static_cast<uint8_t>(b_[at_++]);
  }
  int32_t int32() {
    if (failed_ || at_ + 4 > b_.size()) return fail();
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b_[at_ + i])) << (8 * i);
    at_ += 4;
    return static_cast<int32_t>(v);
  }
  std::string text() {
    int32_t n = byte();
    if (n == 255) n = int32();
    if (failed_ || n < 0 || n > kMaxTextBytes || n > remaining()) return fail(), std::string();
    std::string s(b_.substr(at_, static_cast<size_t>(n)));
    at_ += static_cast<size_t>(n);
    if (!wellFormedUtf8(s)) return fail(), std::string();
    return s;
  }
  std::string_view take(int64_t n) {
    if (failed_ || n < 0 || n > remaining()) return fail(), std::string_view();
    std::string_view v = b_.substr(at_, static_cast<size_t>(n));
    at_ += static_cast<size_t>(n);
    return v;
  }

 private:
  uint8_t fail() {
    failed_ = true;
    return 0;
  }
  std::string_view b_;
  size_t at_ = 0;
  bool failed_ = false;
};

bool readChain(Reader& in, JournalEntry& e) {
  if (e.sampleRate < 1 || e.sampleRate > kMaxRate || e.channels < 1 || e.channels > 2) return false;
  const int32_t count = in.int32();
  if (in.failed() || count < 0 || count * kSegmentBytes > in.remaining()) return false;
  e.segments.resize(static_cast<size_t>(count));
  int64_t total = 0;
  for (JournalSegment& s : e.segments) {
    s = {in.int32(), in.int32(), in.int32(), in.int32()};
    if (s.block < 0 || s.block > NO_BLOCK || s.offset < 0 || s.length < 0) return false;
    total += s.length;
    if (total > INT32_MAX) return false;
  }
  return !in.failed();
}

bool readEntry(JournalKind kind, std::string_view payload, JournalEntry& e) {
  Reader in(payload);
  e.kind = kind;
  switch (kind) {
    case JournalKind::Project:
      e.name = in.text();
      break;
    case JournalKind::Document: {
      e.name = in.text();
      e.sampleRate = in.int32();
      e.channels = in.byte();
      e.modified = in.byte();
      for (int32_t& v : e.positions) v = in.int32();
      const int32_t marks = in.int32();
      if (in.failed() || marks < 0 || marks * kMinBookmarkBytes > in.remaining()) return false;
      e.bookmarks.resize(static_cast<size_t>(marks));
      for (JournalBookmark& b : e.bookmarks) {
        b.name = in.text();
        b.documentName = in.text();
        b.positionMs = in.int32();
        b.visits = in.byte();
        b.lastVisit = in.int32();
      }
      if (in.failed() || !readChain(in, e)) return false;
      break;
    }
    case JournalKind::Region:
      e.name = in.text();
      e.sourceName = in.text();
      e.startMs = in.int32();
      e.endMs = in.int32();
      e.sampleRate = in.int32();
      e.channels = in.byte();
      if (in.failed() || !readChain(in, e)) return false;
      break;
    default:
      return false;
  }
  return !in.failed() && in.remaining() == 0;
}

}  // namespace

int64_t JournalEntry::length() const {
  int64_t total = 0;
  for (const JournalSegment& s : segments) total += s.length;
  return total;
}

JournalEncoder::JournalEncoder() {
  out_.assign(kMagic, sizeof kMagic);
  out_.push_back(static_cast<char>(kVersion));
}

void JournalEncoder::record(JournalKind kind) {
  const auto k = static_cast<uint8_t>(kind);
  out_.push_back(static_cast<char>(k));
  put32(out_, static_cast<int32_t>(payload_.size()));
  out_ += payload_;
  put32(out_, static_cast<int32_t>(fnv1a(k, payload_)));
  payload_.clear();
  if (kind != JournalKind::End) ++count_;
}

void JournalEncoder::project(const std::string& path) {
  putText(payload_, path);
  record(JournalKind::Project);
}

void JournalEncoder::document(const std::string& name, const Sound& sound, uint8_t modified,
                              const int32_t (&positions)[5], const std::vector<JournalBookmark>& bookmarks) {
  putText(payload_, name);
  put32(payload_, sound.sampleRate);
  payload_.push_back(static_cast<char>(sound.channels));
  payload_.push_back(static_cast<char>(modified));
  for (int32_t v : positions) put32(payload_, v);
  put32(payload_, static_cast<int32_t>(bookmarks.size()));
  for (const JournalBookmark& b : bookmarks) {
    putText(payload_, b.name);
    putText(payload_, b.documentName);
    put32(payload_, b.positionMs);
    payload_.push_back(static_cast<char>(b.visits));
    put32(payload_, b.lastVisit);
  }
  putChain(payload_, sound);
  record(JournalKind::Document);
}

void JournalEncoder::region(const std::string& name, const std::string& sourceName, int32_t startMs, int32_t endMs,
                            const Sound& sound) {
  putText(payload_, name);
  putText(payload_, sourceName);
  put32(payload_, startMs);
  put32(payload_, endMs);
  put32(payload_, sound.sampleRate);
  payload_.push_back(static_cast<char>(sound.channels));
  putChain(payload_, sound);
  record(JournalKind::Region);
}

std::string JournalEncoder::finish() {
  put32(payload_, count_);
  record(JournalKind::End);
  return std::move(out_);
}

JournalContents parseJournal(std::string_view bytes) {
  JournalContents c;
  if (bytes.size() < sizeof kMagic + 1 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
      static_cast<uint8_t>(bytes[4]) != kVersion) {
    c.damaged = true;
    return c;
  }
  Reader in(bytes.substr(sizeof kMagic + 1));
  int32_t seen = 0;
  while (true) {
    const uint8_t kind = in.byte();
    const int32_t length = in.int32();
    if (in.failed() || length < 0 || length > in.remaining() - 4) break;  // cut short: nothing to resync on
    const std::string_view payload = in.take(length);
    const auto sum = static_cast<uint32_t>(in.int32());
    if (in.failed()) break;
    if (sum != fnv1a(kind, payload)) {
      ++c.unreadableRecords;
      ++seen;
      continue;
    }
    if (kind == static_cast<uint8_t>(JournalKind::End)) {
      Reader end(payload);
      const int32_t count = end.int32();
      if (end.failed() || count != seen) c.damaged = true;
      c.damaged = c.damaged || c.unreadableRecords > 0;
      return c;
    }
    ++seen;
    JournalEntry e;
    if (readEntry(static_cast<JournalKind>(kind), payload, e))
      c.entries.push_back(std::move(e));
    else
      ++c.unreadableRecords;
  }
  c.damaged = true;  // no end record: the journal was cut
  return c;
}

Sound rebuildSound(const JournalEntry& entry, const IBlockCheck& blocks, bool* missing) {
  Sound s(entry.sampleRate, static_cast<uint8_t>(entry.channels));
  Segment** tail = &s.first;
  for (const JournalSegment& n : entry.segments) {
    auto* seg = new Segment;
    seg->length = n.length;
    seg->gain = n.gain;
    const auto id = static_cast<BlockId>(n.block);
    if (id != NO_BLOCK && blocks.holds(id, entry.channels, static_cast<int64_t>(n.offset) + n.length)) {
      seg->block = id;
      seg->offset = n.offset;
      addBlockRef(id);
    } else if (id != NO_BLOCK) {
      *missing = true;  // silence of the same length keeps everything after it in place
    }
    *tail = seg;
    tail = &seg->next;
  }
  return s;
}

}  // namespace tv
