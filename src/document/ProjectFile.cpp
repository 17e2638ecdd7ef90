/*
 * Writes a workspace to a project file and reads one back. The layout is a version byte and a
 * one-byte document count. Each document follows with its name, five positions, its bookmarks
 * (version 2) and a sound block, then come a one-byte region count and the regions with their
 * sounds. Writing goes into a temporary file through Replacement, which takes the target's place
 * only after every byte was flushed and the file closed. Reading checks each field before use and
 * adds documents to the workspace as they load.
 */
#include "document/ProjectFile.h"

#include <algorithm>
#include <vector>

#include "core/File.h"
#include "core/Path.h"
#include "core/Replacement.h"
#include "document/BookmarkFile.h"
#include "document/MarkBytes.h"
#include "store/BlockStreams.h"

namespace tv {

const char* const kProjectDamagedText =
    "Trelvox impossible de charger le projet. Le projet est peut être endommagé. Veuillez réessayer.";
const char* const kProjectVersionText =
    "Ce fichier ne peut être lu avec cette version de Trelvox ou est peut être endommagé.";
const char* const kProjectVersionCaption = "Erreur Fichier";

namespace {

// ---- writing ----

struct WriteProgress {
  IProgress& progress;
  // done counts frames written so far across all sounds, and total is the frame count of all
  // sounds together.
  int64_t done = 0, total = 1;
};

// The sound block: rate, channels, frame count, then the samples read through a block reader.
TaskResult writeSound(ByteWriter& w, const Sound& sound, WriteProgress& p) {
  // Block layout: an int32 rate, one byte for channels, an int32 frame count, then frames ×
  // channels little-endian int32 samples. Chunks of kFramesPerChunk frames are each checked for a
  // read failure, a write failure and a cancel before the next one.
  SourceRef source = openBlockReader(sound);
  const int channels = source->channels;
  const int32_t frames = source->length();
  w.int32(source->sampleRate);
  w.byte(static_cast<uint8_t>(channels));
  w.int32(frames);
  std::vector<int32_t> buffer(static_cast<size_t>(kFramesPerChunk) * static_cast<size_t>(channels));
  for (int32_t at = 0; at < frames;) {
    const int32_t n = std::min(kFramesPerChunk, frames - at);
    source->read(buffer.data(), n);
    if (source->readStatus() != kSourceReady) return TaskResult::Failed;
    w.samples(buffer.data(), static_cast<size_t>(n) * static_cast<size_t>(channels));
    if (w.failed()) return TaskResult::Failed;
    at += n;
    p.done += n;
    p.progress.setProgress(static_cast<double>(p.done) / static_cast<double>(p.total));
    if (p.progress.pump()) return TaskResult::Cancelled;
  }
  return TaskResult::Done;
}

std::string cannotWriteText(const std::string& path) {
  return "Impossible d'ouvrir et d'écrire sur le fichier \"" + path + "\".";
}

}  // namespace

TaskResult writeProject(const std::string& path, Workspace& ws, IProgress& progress, std::string* error) {
  auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return TaskResult::Failed;
  };
  // The counts are single bytes: a file whose counts disagree with its entries is never written.
  if (ws.documents.size() > kMaxStoredMarks || ws.regions.size() > kMaxStoredMarks)
    return fail("Un projet contient au plus 255 fichiers et 255 zones. Fermez des fichiers ou supprimez des zones, "
                "puis enregistrez à nouveau.");
  // Bookmarks are also counted in one byte per document, so each document is checked before
  // anything is opened.
  for (const DocumentRef& d : ws.documents)
    if (d->bookmarks.size() > kMaxStoredMarks)
      return fail("Le fichier \"" + displayName(*d) +
                  "\" a plus de 255 signets : un projet en contient au plus 255 par fichier. Supprimez des signets, "
                  "puis enregistrez à nouveau.");

  Replacement rep;
  const ReplacementStatus status = rep.begin(path);
  if (status != ReplacementStatus::Ready) return fail(replacementMessage(status, path));
  File file;
  if (!file.open(rep.temporaryPath(), File::Mode::CreateAlways)) return fail(cannotWriteText(path));

  WriteProgress p{progress};
  p.total = 0;
  for (const DocumentRef& d : ws.documents) p.total += soundLength(d->sound);
  for (const Region& r : ws.regions) p.total += soundLength(r.sound);
  // An empty project still gets a nonzero total, which avoids dividing by zero in the progress
  // ratio.
  if (p.total <= 0) p.total = 1;

  TaskResult result = TaskResult::Done;
  {
    // The writer lives in its own scope so that it is destroyed, and flushes, before the file is
    // closed below.
    ByteWriter w(file);
    w.byte(kProjectVersion);
    progress.setText(0, "Enregistrement des fichiers...");
    w.byte(static_cast<uint8_t>(ws.documents.size()));
    for (const DocumentRef& d : ws.documents) {
      // A failed or cancelled sound stops the remaining documents, and the regions are then
      // skipped too.
      if (result != TaskResult::Done) break;
      w.text(d->name);
      // The five positions go in this fixed order: cursor, selection start and end, view start and
      // end. readProject reads them back in the same order.
      for (int32_t v : {d->cursor, d->selectionStart, d->selectionEnd, d->viewStart, d->viewEnd}) w.int32(v);
      w.byte(static_cast<uint8_t>(d->bookmarks.size()));
      for (const Bookmark& b : d->bookmarks) {
        w.text(b.name);
        w.text(b.documentName);
        w.int32(b.positionMs);
        w.byte(b.visits);
        w.int32(b.lastVisit);
      }
      result = writeSound(w, d->sound, p);
    }
    if (result == TaskResult::Done) {
      progress.setText(0, "Enregistrement des zones...");
      w.byte(static_cast<uint8_t>(ws.regions.size()));
      for (const Region& r : ws.regions) {
        if (result != TaskResult::Done) break;
        w.text(r.name);
        w.text(r.sourceName);
        w.int32(r.startMs);
        w.int32(r.endMs);
        result = writeSound(w, r.sound, p);
      }
    }
    if (!w.flush() && result == TaskResult::Done) result = TaskResult::Failed;
  }
  if (!file.close() && result == TaskResult::Done) result = TaskResult::Failed;
  // On failure or cancel the temporary file is abandoned and the existing file at path stays as it
  // was. A cancel is returned without an error text.
  if (result != TaskResult::Done) {
    rep.abandon();
    return result == TaskResult::Cancelled ? result : fail(cannotWriteText(path));
  }
  if (!rep.commit()) return fail(cannotWriteText(path));
  // Only now is the work on disk: the documents count as saved.
  for (const DocumentRef& d : ws.documents) d->modified = 0;
  return TaskResult::Done;
}

// ---- reading ----

namespace {

// Rates outside 1 … 1,000,000 are treated as damage.
constexpr int32_t kMinProjectRate = 1;
constexpr int32_t kMaxProjectRate = 1000000;

struct Reader {
  ByteReader& in;
  IProgress& progress;
  int version;
  int64_t total;

  // Version 1 texts are fixed 260-byte Windows-1252 fields, and version 2 texts are
  // length-prefixed UTF-8.
  std::string text() { return version == 1 ? in.textV1() : in.text(); }

  // A sound block into `target` (unchanged unless Done).
  TaskResult sound(Sound& target) {
    const int32_t rate = in.int32();
    const int channels = in.byte();
    const int32_t frames = in.int32();
    // Every header value is checked before memory is taken. The samples must fit the bytes that
    // remain, computed in 64 bits: 44100 stereo frames need 352,800 bytes.
    if (in.failed() || rate < kMinProjectRate || rate > kMaxProjectRate || channels < 1 || channels > 2 ||
        frames < 0 || int64_t{frames} * channels * 4 > in.remaining()) {
      in.fail();
      return TaskResult::Failed;
    }
    Sound fresh(rate, static_cast<uint8_t>(channels));
    std::vector<int32_t> buffer(static_cast<size_t>(kFramesPerChunk) * static_cast<size_t>(channels));
    TaskResult result = TaskResult::Done;
    {
      // The writer is scoped so that finish runs before fresh can be moved into target.
      SinkRef writer = openBlockWriter(fresh, rate, channels);
      if (!writer->usable()) return TaskResult::Failed;
      for (int32_t at = 0; at < frames;) {
        const int32_t n = std::min(kFramesPerChunk, frames - at);
        if (!in.samples(buffer.data(), static_cast<size_t>(n) * static_cast<size_t>(channels))) {
          result = TaskResult::Failed;
          break;
        }
        writer->write(buffer.data(), n);
        if (writer->failed()) {
          result = TaskResult::Failed;
          break;
        }
        at += n;
        // Progress here is the share of the file's bytes consumed, so it also advances over names
        // and marks.
        progress.setProgress(1.0 - static_cast<double>(in.remaining()) / static_cast<double>(total));
        if (progress.pump()) {
          result = TaskResult::Cancelled;
          break;
        }
      }
      if (!writer->finish() && result == TaskResult::Done) result = TaskResult::Failed;
    }
    if (result == TaskResult::Done) target = std::move(fresh);
    return result;
  }

  void bookmark(Bookmark& b) {
    b.name = text();
    b.documentName = text();
    b.positionMs = in.int32();
    b.visits = in.byte();
    b.lastVisit = in.int32();
  }
};

int32_t clampTo(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// A stored name that cannot be a path of this program (too long, empty) loads as untitled.
std::string usableName(const std::string& stored, const Workspace& ws) {
  // The replacement name is chosen against the display names already in the workspace, which
  // include documents loaded earlier in this read.
  if (stored.empty() || utf8Characters(stored) > kMaxPathChars) return untitledName(displayNames(ws.documents));
  return stored;
}

}  // namespace

TaskResult readProject(const std::string& path, Workspace& ws, IProgress& progress, std::string* error,
                       std::string* caption) {
  auto fail = [&](const std::string& message, const char* cap) {
    if (error) *error = message;
    if (caption) *caption = cap;
    return TaskResult::Failed;
  };
  File file;
  if (!file.open(path, File::Mode::Read))
    return fail("Impossible d'ouvrir et de lire le fichier \"" + path + "\".", "Erreur Fichier");
  const int64_t size = file.size();
  // A negative size is taken as zero, so the first read fails and the version check reports it.
  ByteReader in(file, size < 0 ? 0 : size);
  const int version = in.byte();
  if (in.failed() || version == 0 || version > 2) return fail(kProjectVersionText, kProjectVersionCaption);
  // total is at least one, so the progress ratio is defined for an empty file.
  Reader r{in, progress, version, size > 0 ? size : 1};
  auto damaged = [&](TaskResult result) {
    return result == TaskResult::Cancelled ? result : fail(kProjectDamagedText, "Erreur");
  };

  progress.setText(0, "Chargement des fichiers...");
  const int docCount = in.byte();
  std::vector<DocumentRef> loaded;
  for (int i = 0; i < docCount; ++i) {
    DocumentRef d = DocumentRef::create();
    const std::string stored = r.text();
    // Version 1 stores a second 260-byte text after the name, and it is passed over.
    if (version == 1) in.skip(kV1TextBytes);
    int32_t pos[5];
    for (int32_t& v : pos) v = in.int32();
    if (version == 2) {
      const int marks = in.byte();
      for (int m = 0; m < marks && !in.failed(); ++m) {
        Bookmark b;
        r.bookmark(b);
        d->bookmarks.push_back(std::move(b));
      }
    }
    // After a failure, position and bookmark reads return zeros and empty texts, so one check per
    // document is enough.
    if (in.failed()) return damaged(TaskResult::Failed);
    const TaskResult got = r.sound(d->sound);
    if (got != TaskResult::Done) return damaged(got);
    // The name is set only after the sound loaded, and before this document joins the workspace,
    // so usableName never sees it.
    d->name = usableName(stored, ws);
    const int32_t len = soundLength(d->sound);
    // Positions are clamped to the loaded length, with each end not before its start. With length
    // 1000, a stored start of 1200 and end of 500 give start 1000 and end 1000.
    d->selectionStart = clampTo(pos[1], 0, len);
    d->selectionEnd = clampTo(pos[2], d->selectionStart, len);
    d->cursor = clampTo(pos[0], 0, len);
    d->viewStart = clampTo(pos[3], 0, len);
    d->viewEnd = clampTo(pos[4], d->viewStart, len);
    d->modified = 0;
    // Each document joins the workspace at once, so documents read before a later failure stay in
    // it.
    ws.documents.push_back(d);
    loaded.push_back(d);
  }

  // Version 1 keeps one bookmark list for all documents after them, each bookmark naming its
  // document. One byte precedes the count.
  if (version == 1) {
    in.skip(1);
    const int marks = in.byte();
    for (int m = 0; m < marks && !in.failed(); ++m) {
      Bookmark b;
      r.bookmark(b);
      if (in.failed()) break;
      // To the first document of this project whose display name is the bookmark's document name.
      for (DocumentRef& d : loaded) {
        // Names compare with case folded. A bookmark whose document name matches no loaded
        // document is dropped.
        if (foldCase(displayName(*d)) != foldCase(b.documentName)) continue;
        d->bookmarks.push_back(std::move(b));
        break;
      }
    }
    if (in.failed()) return damaged(TaskResult::Failed);
  }

  progress.setText(0, "Chargement de la zone...");
  const int regionCount = in.byte();
  if (in.failed()) return damaged(TaskResult::Failed);
  for (int i = 0; i < regionCount; ++i) {
    Region region;
    region.name = r.text();
    // Version 1 region sources are reduced to their file name.
    region.sourceName = version == 1 ? fileNameOf(r.text()) : r.text();
    region.startMs = in.int32();
    region.endMs = in.int32();
    if (in.failed()) return damaged(TaskResult::Failed);
    const TaskResult got = r.sound(region.sound);
    if (got != TaskResult::Done) return damaged(got);
    ws.regions.push_back(std::move(region));
  }
  // The project path is set only when everything was read.
  ws.projectPath = path;
  return TaskResult::Done;
}

}  // namespace tv
