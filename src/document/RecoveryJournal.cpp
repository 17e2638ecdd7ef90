#include "document/RecoveryJournal.h"

#include <climits>
#include <cstring>
#include <vector>

#include "core/File.h"
#include "core/Replacement.h"
#include "document/MarkBytes.h"
#include "store/JournalFormat.h"
#include "store/Sound.h"

namespace tv {

const char* const kRecoveryCaption = "Récupération";

namespace {

int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

void rebuildDocument(const JournalEntry& e, const IBlockCheck& blocks, Workspace& ws, JournalReport& report) {
  DocumentRef d = DocumentRef::create();
  bool missing = false;
  d->sound = rebuildSound(e, blocks, &missing);
  d->name = e.name.empty() || utf8Characters(e.name) > 259 ? untitledName(displayNames(ws.documents)) : e.name;
  const int32_t len = soundLength(d->sound);
  d->selectionStart = clampTo(e.positions[0], 0, len);
  d->selectionEnd = clampTo(e.positions[1], d->selectionStart, len);
  d->cursor = clampTo(e.positions[2], 0, len);
  d->viewStart = clampTo(e.positions[3], 0, len);
  d->viewEnd = clampTo(e.positions[4], d->viewStart, len);
  d->modified = 1;  // every recovered document is unsaved work
  for (const JournalBookmark& b : e.bookmarks)
    d->bookmarks.push_back({b.name, b.documentName, b.positionMs, b.visits, b.lastVisit});
  if (missing) report.missingAudio.push_back(displayName(*d));
  ws.documents.push_back(std::move(d));
}

}  // namespace

std::string encodeJournal(const JournalContent& ws) {
  JournalEncoder out;
  if (!ws.projectPath.empty()) out.project(ws.projectPath);
  std::vector<JournalBookmark> marks;
  for (const DocumentRef& d : ws.documents) {
    marks.clear();
    for (const Bookmark& b : d->bookmarks) marks.push_back({b.name, b.documentName, b.positionMs, b.visits, b.lastVisit});
    const int32_t positions[5] = {d->selectionStart, d->selectionEnd, d->cursor, d->viewStart, d->viewEnd};
    out.document(d->name, d->sound, d->modified, positions, marks);
  }
  for (const Region& g : ws.regions) out.region(g.name, g.sourceName, g.startMs, g.endMs, g.sound);
  return out.finish();
}

JournalReport decodeJournal(std::string_view bytes, const IBlockCheck& blocks, Workspace& ws) {
  const JournalContents c = parseJournal(bytes);
  JournalReport report;
  report.damaged = c.damaged;
  report.unreadableRecords = c.unreadableRecords;
  for (const JournalEntry& e : c.entries) {
    switch (e.kind) {
      case JournalKind::Project: ws.projectPath = e.name; break;
      case JournalKind::Document: rebuildDocument(e, blocks, ws, report); break;
      case JournalKind::Region: {
        Region g;
        bool missing = false;
        g.sound = rebuildSound(e, blocks, &missing);
        g.name = e.name;
        g.sourceName = e.sourceName;
        g.startMs = e.startMs;
        g.endMs = e.endMs;
        if (missing) report.missingAudio.push_back(g.name);
        ws.regions.push_back(std::move(g));
        break;
      }
      case JournalKind::End: break;
    }
  }
  return report;
}

JournalSummary summarizeJournal(std::string_view bytes) {
  const JournalContents c = parseJournal(bytes);
  JournalSummary summary;
  summary.damaged = c.damaged;
  for (const JournalEntry& e : c.entries) {
    if (e.kind == JournalKind::Region) ++summary.regions;
    if (e.kind != JournalKind::Document) continue;
    AudioDocument probe;
    probe.name = e.name;
    summary.documentNames.push_back(e.name.empty() ? std::string("Sans Titre") : displayName(probe));
  }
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
  {
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();  // it writes what is pending first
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
  flush();
  std::string bytes = encodeJournal(content);
  return bytes == written_ || writeBytes(content, bytes);
}

bool RecoveryJournal::write(const JournalContent& content) {
  if (path_.empty()) return false;
  flush();
  return writeBytes(content, encodeJournal(content));
}

bool RecoveryJournal::writeBytes(const JournalContent& ws, const std::string& bytes) {
  Job job{bytes, {}};
  pin(ws, job.pins);  // held before the new journal can name them
  const bool ok = writeFile(bytes);
  settle(ok, job);
  posted_ = written_;
  return ok;
}

bool RecoveryJournal::writeFile(const std::string& bytes) const {
  Replacement out;
  bool ok = out.begin(path_) == ReplacementStatus::Ready;
  if (ok) {
    File f(out.temporaryPath(), File::Mode::CreateAlways);
    ok = f.isOpen() && f.write(bytes.data(), bytes.size()) && f.close();
  }
  return ok && out.commit();
}

// After a write: the blocks of the journal that was replaced go (or, when the write failed, those of
// the one that was not written), and the job's become the held ones.
void RecoveryJournal::settle(bool ok, Job& job) {
  std::vector<BlockId>& gone = ok ? pinned_ : job.pins;
  for (BlockId id : gone) releaseBlock(id);  // only once the journal naming them is replaced
  if (ok) {
    pinned_ = std::move(job.pins);
    written_ = std::move(job.bytes);
  }
  lastFailed_ = !ok;
}

void RecoveryJournal::post(const JournalContent& content) {
  if (path_.empty()) return;
  std::string bytes = encodeJournal(content);
  if (bytes == posted_ && !lastFailed_) return;
  Job job{bytes, {}};
  pin(content, job.pins);
  std::optional<Job> replaced;
  {
    std::lock_guard<std::mutex> g(lock_);
    if (pending_) replaced = std::move(pending_);
    pending_ = std::move(job);
    lastFailed_ = false;
    if (!writer_.joinable()) writer_ = std::thread([this] { run(); });
  }
  changed_.notify_all();
  posted_ = std::move(bytes);
  // A content that was never written names nothing on disk: its holds go at once.
  if (replaced)
    for (BlockId id : replaced->pins) releaseBlock(id);
}

void RecoveryJournal::flush() {
  std::unique_lock<std::mutex> g(lock_);
  changed_.wait(g, [this] { return !pending_ && !writing_; });
}

void RecoveryJournal::run() {
  std::unique_lock<std::mutex> g(lock_);
  for (;;) {
    changed_.wait(g, [this] { return pending_ || stopping_; });
    if (!pending_) return;  // stopping, nothing left to write
    Job job = std::move(*pending_);
    pending_.reset();
    writing_ = true;
    g.unlock();
    const bool ok = writeFile(job.bytes);
    settle(ok, job);
    g.lock();
    writing_ = false;
    changed_.notify_all();
  }
}

void RecoveryJournal::remove() {
  flush();
  if (!path_.empty()) removeFile(path_);
  for (BlockId id : pinned_) releaseBlock(id);
  pinned_.clear();
  written_.clear();
  posted_.clear();
}

}  // namespace tv
