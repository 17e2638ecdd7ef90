#include "document/RecoveryJournal.h"

#include <climits>
#include <cstring>
#include <vector>

#include "core/File.h"
#include "core/Replacement.h"
#include "document/MarkBytes.h"
#include "store/Sound.h"

namespace tv {

const char* const kRecoveryCaption = "Récupération";

namespace {

// Layout: "TVRJ", a version byte, then records (kind byte, int32 payload length, payload, uint32
// FNV-1a of kind and payload), the last one of kind End holding the number of records before it.
constexpr char kMagic[4] = {'T', 'V', 'R', 'J'};
constexpr uint8_t kVersion = 1;
enum RecordKind : uint8_t { End = 0, Project = 1, Document = 2, RegionRecord = 3 };

// Bounds of what a record may claim: one or two channels, a rate a file of this program can have.
constexpr int32_t kMaxRate = 1000000;
constexpr int kRecordOverhead = 1 + 4 + 4;
constexpr int kSegmentBytes = 16;
constexpr int kMinBookmarkBytes = 1 + 1 + 4 + 1 + 4;

uint32_t fnv1a(uint8_t kind, std::string_view bytes) {
  uint32_t h = 2166136261u;
  h = (h ^ kind) * 16777619u;
  for (char c : bytes) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

void record(std::string& out, uint8_t kind, const std::string& payload) {
  ByteWriter w;
  w.byte(kind);
  w.int32(static_cast<int32_t>(payload.size()));
  w.raw(payload.data(), payload.size());
  w.int32(static_cast<int32_t>(fnv1a(kind, payload)));
  out += w.bytes();
}

void chain(ByteWriter& w, const Sound& s) {
  w.int32(segmentCount(s));
  for (const Segment* n = s.first; n; n = n->next) {
    w.int32(n->block);
    w.int32(n->offset);
    w.int32(n->length);
    w.int32(n->gain);
  }
}

std::string documentPayload(const AudioDocument& d) {
  ByteWriter w;
  w.text(d.name);
  w.int32(d.sound.sampleRate);
  w.byte(d.sound.channels);
  w.byte(d.modified);
  for (int32_t v : {d.selectionStart, d.selectionEnd, d.cursor, d.viewStart, d.viewEnd}) w.int32(v);
  w.int32(static_cast<int32_t>(d.bookmarks.size()));
  for (const Bookmark& b : d.bookmarks) {
    w.text(b.name);
    w.text(b.documentName);
    w.int32(b.positionMs);
    w.byte(b.visits);
    w.int32(b.lastVisit);
  }
  chain(w, d.sound);
  return w.bytes();
}

std::string regionPayload(const Region& g) {
  ByteWriter w;
  w.text(g.name);
  w.text(g.sourceName);
  w.int32(g.startMs);
  w.int32(g.endMs);
  w.int32(g.sound.sampleRate);
  w.byte(g.sound.channels);
  chain(w, g.sound);
  return w.bytes();
}

int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Reads a rate, channels and chain into `out` (rebuilt only when the whole record is sound).
// *missing is set when a segment's block was refused and became silence.
bool readChain(ByteReader& in, int32_t rate, int channels, const IBlockCheck& blocks, Sound& out, bool* missing) {
  if (rate < 1 || rate > kMaxRate || channels < 1 || channels > 2) return false;
  const int32_t count = in.int32();
  if (in.failed() || count < 0 || static_cast<int64_t>(count) * kSegmentBytes > in.remaining()) return false;
  struct Node {
    int32_t block, offset, length, gain;
  };
  std::vector<Node> nodes(static_cast<size_t>(count));
  int64_t total = 0;
  for (Node& n : nodes) {
    n = {in.int32(), in.int32(), in.int32(), in.int32()};
    if (n.block < 0 || n.block > NO_BLOCK || n.offset < 0 || n.length < 0) return false;
    total += n.length;
    if (total > INT32_MAX) return false;
  }
  if (in.failed()) return false;
  Sound s(rate, static_cast<uint8_t>(channels));
  Segment** tail = &s.first;
  for (const Node& n : nodes) {
    auto* seg = new Segment;
    seg->length = n.length;
    seg->gain = n.gain;
    const BlockId id = static_cast<BlockId>(n.block);
    if (id != NO_BLOCK && blocks.holds(id, channels, static_cast<int64_t>(n.offset) + n.length)) {
      seg->block = id;
      seg->offset = n.offset;
      addBlockRef(id);
    } else if (id != NO_BLOCK) {
      *missing = true;  // silence of the same length keeps everything after it in place
    }
    *tail = seg;
    tail = &seg->next;
  }
  out = std::move(s);
  return true;
}

bool readDocument(ByteReader& in, const IBlockCheck& blocks, Workspace& ws, JournalReport& report) {
  DocumentRef d = DocumentRef::create();
  std::string name = in.text();
  const int32_t rate = in.int32();
  const int channels = in.byte();
  in.byte();  // the modified flag: every recovered document is unsaved work
  int32_t pos[5];
  for (int32_t& v : pos) v = in.int32();
  const int32_t marks = in.int32();
  if (in.failed() || marks < 0 || static_cast<int64_t>(marks) * kMinBookmarkBytes > in.remaining()) return false;
  for (int32_t m = 0; m < marks; ++m) {
    Bookmark b;
    b.name = in.text();
    b.documentName = in.text();
    b.positionMs = in.int32();
    b.visits = in.byte();
    b.lastVisit = in.int32();
    if (in.failed()) return false;
    d->bookmarks.push_back(std::move(b));
  }
  bool missing = false;
  if (!readChain(in, rate, channels, blocks, d->sound, &missing) || in.remaining() != 0) return false;
  if (name.empty() || utf8Characters(name) > 259) name = untitledName(displayNames(ws.documents));
  d->name = name;
  const int32_t len = soundLength(d->sound);
  d->selectionStart = clampTo(pos[0], 0, len);
  d->selectionEnd = clampTo(pos[1], d->selectionStart, len);
  d->cursor = clampTo(pos[2], 0, len);
  d->viewStart = clampTo(pos[3], 0, len);
  d->viewEnd = clampTo(pos[4], d->viewStart, len);
  d->modified = 1;
  if (missing) report.missingAudio.push_back(displayName(*d));
  ws.documents.push_back(std::move(d));
  return true;
}

bool readRegion(ByteReader& in, const IBlockCheck& blocks, Workspace& ws, JournalReport& report) {
  Region g;
  g.name = in.text();
  g.sourceName = in.text();
  g.startMs = in.int32();
  g.endMs = in.int32();
  const int32_t rate = in.int32();
  const int channels = in.byte();
  if (in.failed()) return false;
  bool missing = false;
  if (!readChain(in, rate, channels, blocks, g.sound, &missing) || in.remaining() != 0) return false;
  if (missing) report.missingAudio.push_back(g.name);
  ws.regions.push_back(std::move(g));
  return true;
}

// Walks the records; `each` gets the kind and payload of every record whose checksum holds.
template <typename Each>
void walkRecords(std::string_view bytes, JournalReport& report, Each each) {
  if (bytes.size() < sizeof kMagic + 1 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 ||
      static_cast<uint8_t>(bytes[4]) != kVersion) {
    report.damaged = true;
    return;
  }
  ByteReader in(bytes.substr(sizeof kMagic + 1));
  int32_t seen = 0;
  while (true) {
    const uint8_t kind = in.byte();
    const int32_t length = in.int32();
    if (in.failed() || length < 0 || length > in.remaining() - 4) break;  // cut short: nothing to resync on
    std::string payload(static_cast<size_t>(length), '\0');
    in.read(payload.data(), payload.size());
    const auto sum = static_cast<uint32_t>(in.int32());
    if (in.failed()) break;
    if (sum != fnv1a(kind, payload)) {
      ++report.unreadableRecords;
      ++seen;
      continue;
    }
    if (kind == End) {
      ByteReader end(payload);
      const int32_t count = end.int32();
      if (end.failed() || count != seen) report.damaged = true;
      return;
    }
    ++seen;
    if (!each(kind, payload)) ++report.unreadableRecords;
  }
  report.damaged = true;  // no end record: the journal was cut
}

}  // namespace

std::string encodeJournal(const JournalContent& ws) {
  std::string out(kMagic, sizeof kMagic);
  out.push_back(static_cast<char>(kVersion));
  int32_t count = 0;
  if (!ws.projectPath.empty()) {
    ByteWriter w;
    w.text(ws.projectPath);
    record(out, Project, w.bytes());
    ++count;
  }
  for (const DocumentRef& d : ws.documents) {
    record(out, Document, documentPayload(*d));
    ++count;
  }
  for (const Region& g : ws.regions) {
    record(out, RegionRecord, regionPayload(g));
    ++count;
  }
  ByteWriter end;
  end.int32(count);
  record(out, End, end.bytes());
  return out;
}

JournalReport decodeJournal(std::string_view bytes, const IBlockCheck& blocks, Workspace& ws) {
  JournalReport report;
  walkRecords(bytes, report, [&](uint8_t kind, const std::string& payload) {
    ByteReader in(payload);
    switch (kind) {
      case Project: {
        std::string path = in.text();
        if (in.failed() || in.remaining() != 0) return false;
        ws.projectPath = path;
        return true;
      }
      case Document: return readDocument(in, blocks, ws, report);
      case RegionRecord: return readRegion(in, blocks, ws, report);
      default: return false;
    }
  });
  report.damaged = report.damaged || report.unreadableRecords > 0;
  return report;
}

JournalSummary summarizeJournal(std::string_view bytes) {
  JournalSummary summary;
  std::vector<std::string>& names = summary.documentNames;
  JournalReport report;
  walkRecords(bytes, report, [&](uint8_t kind, const std::string& payload) {
    if (kind == RegionRecord) ++summary.regions;
    if (kind != Document) return true;
    ByteReader in(payload);
    AudioDocument probe;
    probe.name = in.text();
    if (in.failed()) return false;
    names.push_back(probe.name.empty() ? std::string("Sans Titre") : displayName(probe));
    return true;
  });
  summary.damaged = report.damaged || report.unreadableRecords > 0;
  return summary;
}

std::string recoveryQuestion(const std::vector<std::string>& documentNames) {
  std::string text = "La session précédente s'est interrompue. Récupérer les documents non enregistrés ?";
  if (!documentNames.empty()) text += "\n";
  for (size_t i = 0; i < documentNames.size(); ++i) {
    if (i == 10) {
      text += "\n…";
      break;
    }
    text += "\n" + documentNames[i];
  }
  return text;
}

std::string recoveryLossText(const JournalReport& report) {
  std::string text;
  if (report.damaged)
    text += "Le journal de la session précédente est endommagé : une partie des documents et des zones "
            "n'a pas pu être récupérée.";
  if (!report.missingAudio.empty()) {
    if (!text.empty()) text += "\n\n";
    text += "Une partie du son des éléments suivants manquait dans le dossier de travail et a été remplacée "
            "par du silence :";
    for (const std::string& name : report.missingAudio) text += "\n" + name;
  }
  return text;
}

RecoveryJournal::~RecoveryJournal() {
  for (BlockId id : pinned_) releaseBlock(id);
}

void RecoveryJournal::pin(const JournalContent& ws, std::vector<BlockId>& into) const {
  auto add = [&](const Sound& s) {
    for (const Segment* n = s.first; n; n = n->next)
      if (n->block != NO_BLOCK) into.push_back(n->block);
  };
  for (const DocumentRef& d : ws.documents) add(d->sound);
  for (const Region& g : ws.regions) add(g.sound);
  for (BlockId id : into) addBlockRef(id);
}

bool RecoveryJournal::update(const JournalContent& content) {
  if (path_.empty()) return false;
  std::string bytes = encodeJournal(content);
  return bytes == written_ || writeBytes(content, bytes);
}

bool RecoveryJournal::write(const JournalContent& content) {
  if (path_.empty()) return false;
  return writeBytes(content, encodeJournal(content));
}

bool RecoveryJournal::writeBytes(const JournalContent& ws, const std::string& bytes) {
  std::vector<BlockId> fresh;
  pin(ws, fresh);  // held before the new journal can name them
  Replacement out;
  bool ok = out.begin(path_) == ReplacementStatus::Ready;
  if (ok) {
    File f(out.temporaryPath(), File::Mode::CreateAlways);
    ok = f.isOpen() && f.write(bytes.data(), bytes.size()) && f.close();
  }
  ok = ok && out.commit();
  std::vector<BlockId>& gone = ok ? pinned_ : fresh;
  for (BlockId id : gone) releaseBlock(id);  // only once the journal naming them is replaced
  if (ok) {
    pinned_ = std::move(fresh);
    written_ = bytes;
  }
  return ok;
}

void RecoveryJournal::remove() {
  if (!path_.empty()) removeFile(path_);
  for (BlockId id : pinned_) releaseBlock(id);
  pinned_.clear();
  written_.clear();
}

}  // namespace tv
