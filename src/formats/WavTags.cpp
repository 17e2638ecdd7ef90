#include "formats/WavTags.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include "formats/ByteOrder.h"
#include "formats/TagFiles.h"

namespace tv {

namespace {

// A LIST chunk larger than this is not an INFO list we read (INFO texts are short).
constexpr uint32_t kMostListBytes = 1u << 20;
constexpr uint32_t kMostDispText = 520;
constexpr uint32_t kDispText = 1;  // CF_TEXT

struct InfoName {
  const char* id;
  const char* tag;
  bool written;  // IPRD is read as the title but never written
};
constexpr InfoName kInfoNames[] = {{"IART", kTagArtist, true}, {"INAM", kTagAlbum, true},  {"IPRD", kTagTitle, false},
                                   {"ICOP", kTagDate, true},   {"IGNR", kTagGenre, true},  {"ITRK", kTagTrack, true},
                                   {"ICMT", kTagComment, true}};

const InfoName* infoById(const uint8_t* id) {
  for (const auto& n : kInfoNames)
    if (tagIs(id, n.id)) return &n;
  return nullptr;
}
const char* infoIdFor(const std::string& tag) {
  for (const auto& n : kInfoNames)
    if (n.written && tag == n.tag) return n.id;
  return nullptr;
}

bool plausibleId(const uint8_t* p) {
  for (int i = 0; i < 4; ++i)
    if (p[i] < 0x20 || p[i] > 0x7E) return false;
  return true;
}

// Text of an entry up to its zero, as UTF-8, cut to the tag length.
std::string entryText(const uint8_t* p, size_t n) {
  size_t len = 0;
  while (len < n && p[len] != 0) ++len;
  return cutUtf8(latin1ToUtf8(std::string(reinterpret_cast<const char*>(p), len)), kTagValueLimit);
}

void store(TagList& tags, const char* name, const std::string& value, bool overwrite, bool* any) {
  if (value.empty()) return;
  *any = true;
  if (overwrite || !hasTagValue(tags, name)) setTag(tags, name, value);
}

// One chunk of the RIFF form: its identifier, where its data starts and its declared size.
struct Chunk {
  uint8_t id[4];
  int64_t dataAt;
  uint32_t size;
};

// Where the RIFF form starts (chunks ahead of it are passed over), or -1 when there is none.
int64_t riffStart(File& f, int64_t fileSize) {
  int64_t at = 0;
  uint8_t h[12];
  while (at + 12 <= fileSize) {
    if (!f.seek(at) || f.read(h, 12) != 12) return -1;
    if (tagIs(h, "RIFF") && tagIs(h + 8, "WAVE")) return at;
    const int64_t size = (int64_t{le32(h + 4)} + 1) & ~int64_t{1};
    if (size <= 4) return -1;
    at += 8 + size;
  }
  return -1;
}

// Calls `visit` for each chunk of the form until a header cannot be read whole; a chunk that runs
// past the end of the file (a declared size the file does not hold) is the last one visited. A
// chunk of odd size is followed by a pad byte; a writer that left it out is recognised when a tag
// chunk starts right after the data and no chunk after the pad.
void walkChunks(File& f, int64_t riffAt, int64_t fileSize, const std::function<void(const Chunk&)>& visit) {
  int64_t at = riffAt + 12;
  while (at + 8 <= fileSize) {
    Chunk c;
    uint8_t h[8];
    if (!f.seek(at) || f.read(h, 8) != 8) return;
    std::memcpy(c.id, h, 4);
    c.size = le32(h + 4);
    c.dataAt = at + 8;
    visit(c);
    int64_t next = c.dataAt + c.size;
    if (next > fileSize) return;
    if ((c.size & 1) && next + 8 <= fileSize) {
      uint8_t unpadded[4], padded[4] = {};
      const bool tagFollows = f.seek(next) && f.read(unpadded, 4) == 4 && (tagIs(unpadded, "LIST") || tagIs(unpadded, "DISP"));
      const bool chunkAfterPad = next + 9 <= fileSize && f.seek(next + 1) && f.read(padded, 4) == 4 && plausibleId(padded);
      if (!tagFollows || chunkAfterPad) next += 1;  // else the pad byte is missing: the next chunk starts here
    } else if (c.size & 1) {
      next += 1;
    }
    at = next;
  }
}

// The last chunk of the form when it runs past the end of the file, so that chunks appended after
// it can be reached once its size is corrected.
std::optional<Chunk> overrunningChunk(File& f, int64_t riffAt, int64_t fileSize) {
  std::optional<Chunk> last;
  walkChunks(f, riffAt, fileSize, [&](const Chunk& c) { last = c; });
  if (last && last->dataAt + last->size > fileSize) return last;
  return std::nullopt;
}

// The body of a LIST chunk (its type first), as much as the file holds; empty when too large.
std::vector<uint8_t> readBody(File& f, const Chunk& c, int64_t fileSize) {
  const int64_t n = std::min<int64_t>(c.size, fileSize - c.dataAt);
  if (n > kMostListBytes) return {};
  std::vector<uint8_t> body(static_cast<size_t>(std::max<int64_t>(0, n)));
  if (!f.seek(c.dataAt) || f.read(body.data(), body.size()) != body.size()) return {};
  return body;
}

// Calls `visit(offset, size)` for each INFO entry of a LIST body whose text lies inside it.
void walkEntries(const std::vector<uint8_t>& body, const std::function<void(size_t, uint32_t)>& visit) {
  size_t at = 4;
  while (at + 8 <= body.size()) {
    const uint32_t size = le32(body.data() + at + 4);
    if (size > body.size() - at - 8) return;  // runs past the list: the rest is not trusted
    visit(at, size);
    at += 8 + size + (size & 1);
  }
}

bool isInfoList(const Chunk& c, const std::vector<uint8_t>& body) {
  return tagIs(c.id, "LIST") && body.size() >= 4 && tagIs(body.data(), "INFO");
}

// The title text of a DISP chunk of type 1, or nullopt for other types.
std::optional<std::string> dispTitle(File& f, const Chunk& c, int64_t fileSize) {
  if (c.size < 4) return std::nullopt;
  uint8_t type[4];
  if (!f.seek(c.dataAt) || f.read(type, 4) != 4 || le32(type) != kDispText) return std::nullopt;
  const int64_t n = std::min<int64_t>({int64_t{c.size} - 4, int64_t{kMostDispText}, fileSize - c.dataAt - 4});
  std::vector<uint8_t> text(static_cast<size_t>(std::max<int64_t>(0, n)));
  if (f.read(text.data(), text.size()) != text.size()) return std::nullopt;
  return entryText(text.data(), text.size());
}

void putEntry(std::vector<uint8_t>& out, const char* id, const std::string& text) {
  const size_t start = out.size();
  out.resize(start + 8);
  std::memcpy(out.data() + start, id, 4);
  putLe32(out.data() + start + 4, static_cast<uint32_t>(text.size() + 1));
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  if (out.size() & 1) out.push_back(0);
}

}  // namespace

bool readWavTags(File& f, TagList& tags, bool overwrite) {
  const int64_t fileSize = f.size();
  const int64_t riffAt = riffStart(f, fileSize);
  if (riffAt < 0) return false;
  bool any = false;
  walkChunks(f, riffAt, fileSize, [&](const Chunk& c) {
    if (tagIs(c.id, "LIST")) {
      const std::vector<uint8_t> body = readBody(f, c, fileSize);
      if (!isInfoList(c, body)) return;
      walkEntries(body, [&](size_t at, uint32_t size) {
        if (const InfoName* n = infoById(body.data() + at))
          store(tags, n->tag, entryText(body.data() + at + 8, size), overwrite, &any);
      });
    } else if (tagIs(c.id, "DISP")) {
      if (auto title = dispTitle(f, c, fileSize)) store(tags, kTagTitle, *title, overwrite, &any);
    }
  });
  return any;
}

bool readWavFileTags(TagList& tags, const std::string& path, bool overwrite) {
  File f;
  return openTagFile(f, path, File::Mode::Read) && readWavTags(f, tags, overwrite);
}

bool writeWavFileTags(const TagList& tags, const std::string& path) {
  File f;
  if (!openTagFile(f, path, File::Mode::Update)) return false;
  int64_t fileSize = f.size();
  const int64_t riffAt = riffStart(f, fileSize);
  if (riffAt < 0) return false;

  // The file's own tags fill what the list leaves empty; then the tags to write, in the list's
  // order, as the file's single-byte text.
  TagList merged = tags;
  readWavTags(f, merged, false);
  struct Pending {
    std::string name;
    std::string text;
    bool written = false;
  };
  std::vector<Pending> pending;
  for (const auto& [name, value] : merged)
    if (!value.empty() && (name == kTagTitle || infoIdFor(name))) pending.push_back({name, utf8ToLatin1(value)});
  Pending* title = nullptr;
  for (Pending& p : pending)
    if (p.name == kTagTitle) title = &p;

  bool ok = true;
  struct Patch {
    int64_t at;
    std::vector<uint8_t> bytes;
  };
  std::vector<Patch> patches;
  walkChunks(f, riffAt, fileSize, [&](const Chunk& c) {
    if (tagIs(c.id, "LIST")) {
      std::vector<uint8_t> body = readBody(f, c, fileSize);
      if (!isInfoList(c, body)) return;
      const std::vector<uint8_t> before = body;
      walkEntries(body, [&](size_t at, uint32_t) {
        if (infoById(body.data() + at)) std::memcpy(body.data() + at, "    ", 4);
      });
      for (Pending& p : pending) {
        if (p.written || p.name == kTagTitle) continue;  // the title goes to DISP
        walkEntries(body, [&](size_t at, uint32_t size) {
          if (p.written || !tagIs(body.data() + at, "    ") || size != p.text.size() + 1) return;
          std::memcpy(body.data() + at, infoIdFor(p.name), 4);
          std::memcpy(body.data() + at + 8, p.text.data(), p.text.size());
          body[at + 8 + p.text.size()] = 0;
          p.written = true;
        });
      }
      if (body != before) patches.push_back({c.dataAt, std::move(body)});
    } else if (tagIs(c.id, "DISP") && title && !title->written) {
      // Only a text title is replaced; a DISP holding a picture stays as it is.
      if (c.size != title->text.size() + 5 || !dispTitle(f, c, fileSize)) return;
      std::vector<uint8_t> text(title->text.begin(), title->text.end());
      text.push_back(0);
      patches.push_back({c.dataAt + 4, std::move(text)});
      title->written = true;
    }
  });
  for (const Patch& p : patches) ok = ok && f.seek(p.at) && f.write(p.bytes.data(), p.bytes.size());

  // What found no place goes at the end, after a pad byte if the last chunk left the length odd.
  std::vector<uint8_t> tail;
  if (fileSize & 1) tail.push_back(0);
  std::vector<uint8_t> list;
  for (const Pending& p : pending)
    if (!p.written && p.name != kTagTitle) putEntry(list, infoIdFor(p.name), p.text);
  if (!list.empty()) {
    uint8_t h[12];
    std::memcpy(h, "LIST", 4);
    putLe32(h + 4, static_cast<uint32_t>(list.size() + 4));
    std::memcpy(h + 8, "INFO", 4);
    tail.insert(tail.end(), h, h + 12);
    tail.insert(tail.end(), list.begin(), list.end());
  }
  if (title && !title->written) {
    const std::string text = title->text.substr(0, kMostDispText - 1);
    uint8_t h[12];
    std::memcpy(h, "DISP", 4);
    putLe32(h + 4, static_cast<uint32_t>(text.size() + 1 + 4));
    putLe32(h + 8, kDispText);
    tail.insert(tail.end(), h, h + 12);
    tail.insert(tail.end(), text.begin(), text.end());
    tail.push_back(0);
    if ((fileSize + static_cast<int64_t>(tail.size())) & 1) tail.push_back(0);
  }
  if (!list.empty() || (title && !title->written)) {
    // A chunk whose size runs past the end (a cut file) would hide what follows: it is given the
    // size the file holds.
    if (const auto cut = overrunningChunk(f, riffAt, fileSize)) {
      uint8_t size[4];
      putLe32(size, static_cast<uint32_t>(fileSize - cut->dataAt));
      ok = ok && f.seek(cut->dataAt - 4) && f.write(size, 4);
    }
    ok = ok && f.seek(fileSize) && f.write(tail.data(), tail.size());
    fileSize += static_cast<int64_t>(tail.size());
    uint8_t riffSize[4];
    putLe32(riffSize, static_cast<uint32_t>(std::min<int64_t>(fileSize - riffAt - 8, 0xFFFFFFFFll)));
    ok = ok && f.seek(riffAt + 4) && f.write(riffSize, 4);
  }
  return f.close() && ok;
}

}  // namespace tv
