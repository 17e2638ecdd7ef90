#include "document/Regions.h"

#include "core/Path.h"
#include "document/Bookmarks.h"
#include "document/Time.h"
#include "pipeline/Pump.h"
#include "store/BlockStreams.h"

namespace tv {

const char* const kRegionNamePrompt = "Entrez un Nom de Zone";
const char* const kRegionExistsText = "Ce nom de zone existe déjà. Voulez vous la remplacer?";
const char* const kExportFolderInvalidText = "The export folder is invalid. Please select a valid folder.";
const char* const kInvalidFileNameCaption = "Nom de Fichier Invalide";

std::string defaultRegionName(const AudioDocument& doc) {
  const int32_t rate = doc.sound.sampleRate;
  return cutCharacters(displayName(doc), 55) + "@" + formatTime(framesToMs(doc.selectionStart, rate)) + "-" +
         formatTime(framesToMs(doc.selectionEnd, rate));
}

Region createRegion(const AudioDocument& doc, const std::string& name) {
  Region r;
  r.name = name;
  r.sourceName = displayName(doc);
  r.startMs = framesToMs(doc.selectionStart, doc.sound.sampleRate);
  r.endMs = framesToMs(doc.selectionEnd, doc.sound.sampleRate);
  r.sound.sampleRate = doc.sound.sampleRate;
  r.sound.channels = doc.sound.channels;
  if (doc.selectionStart < doc.selectionEnd) copyRange(doc.sound, r.sound, doc.selectionStart, doc.selectionEnd);
  return r;
}

int findRegion(const std::vector<Region>& regions, std::string_view name) {
  for (size_t i = 0; i < regions.size(); ++i)
    if (sameMarkName(regions[i].name, name)) return static_cast<int>(i);
  return -1;
}

void moveRegion(std::vector<Region>& regions, size_t from, size_t to) {
  if (from >= regions.size() || to > regions.size() || to == from || to == from + 1) return;
  Region r = std::move(regions[from]);
  regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(from));
  if (to > from) --to;
  regions.insert(regions.begin() + static_cast<std::ptrdiff_t>(to), std::move(r));
}

RegionRow regionRow(const Region& r) {
  return {r.name, formatTime(r.startMs) + "-" + formatTime(r.endMs), r.sourceName};
}

int32_t clampGapMs(int64_t ms) { return static_cast<int32_t>(ms < 0 ? 0 : ms > kMaxGapMs ? kMaxGapMs : ms); }

TaskResult assembleSounds(const std::vector<const Sound*>& pieces, bool gap, int32_t gapMs, Sound& out,
                          IProgress& progress) {
  if (pieces.empty() || !pieces[0]) return TaskResult::Failed;
  Sound result(*pieces[0]);
  const int32_t gapFrames = msToFrames(clampGapMs(gapMs), result.sampleRate);
  for (size_t i = 1; i < pieces.size(); ++i) {
    if (!pieces[i]) return TaskResult::Failed;
    if (gap && gapFrames > 0 && !insertSilence(result, soundLength(result), gapFrames)) return TaskResult::Failed;
    Sound piece(*pieces[i]);
    if (piece.sampleRate != result.sampleRate || piece.channels != result.channels) {
      SourceRef source = openBlockReader(piece);
      adaptFormat(source, result.sampleRate, result.channels);
      Sound converted;
      const TaskResult r = pumpIntoSound("Insérer Fichier", converted, source, progress);
      if (r != TaskResult::Done) return r;
      piece = std::move(converted);
    }
    if (!insertSound(result, soundLength(result), piece)) return TaskResult::Failed;
  }
  out = std::move(result);
  return TaskResult::Done;
}

ExportTarget regionExportTarget(const std::string& folder, std::string_view name, const std::string& extension,
                                std::string* target) {
  const std::string file = filterMarkName(name);
  if (file.empty() || isReservedDeviceName(file)) return ExportTarget::InvalidName;
  auto joined = joinPath(folder, file + extension);
  if (!joined || utf16Length(*joined) > kMaxPathChars) return ExportTarget::TooLong;
  if (target) *target = *joined;
  return ExportTarget::Ready;
}

std::string invalidRegionFileNameText(const std::string& name) {
  return "Le nom de la zone \"" + name +
         "\" contient des caractères non valides pour un nom de fichier. Veuillez lui donner un nouveau nom ne "
         "contenant que du texte et réessayer.";
}

std::string regionExistsInFolderText(const std::string& name) {
  return "La zone \"" + name + "\" existe déjà dans le répertoire de destination. voulez vous le remplacer?";
}

std::string exportPathTooLongText(const std::string& name) {
  return "Le chemin du fichier de la zone \"" + name +
         "\" dépasserait 259 caractères. Choisissez un répertoire plus court ou un nom plus court.";
}

}  // namespace tv
