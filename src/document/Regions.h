// Regions: named pieces of audio taken from a document's selection, each with its own copy of the
// sound (sharing blocks), so they outlive edits and the closing of their document. They belong to
// the workspace. What the region commands decide lives here: names, creation, the export targets,
// and assembling several into one sound.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "document/AudioDocument.h"
#include "store/Sound.h"

namespace tv {

struct Region {
  Sound sound;
  std::string name;
  std::string sourceName;  // display name of the document it came from
  int32_t startMs = 0;
  int32_t endMs = 0;
};

extern const char* const kRegionNamePrompt;   // "Entrez un Nom de Zone"
extern const char* const kRegionExistsText;   // "Ce nom de zone existe déjà. Voulez vous la remplacer?"
extern const char* const kExportFolderInvalidText;
extern const char* const kInvalidFileNameCaption;  // "Nom de Fichier Invalide"

// "%s@%s-%s": the display name cut to 55 characters and the selection's two times.
std::string defaultRegionName(const AudioDocument& doc);
// The selection of the document (empty is allowed) as a region.
Region createRegion(const AudioDocument& doc, const std::string& name);
// Index of the first region with that name (without regard to case), or −1.
int findRegion(const std::vector<Region>& regions, std::string_view name);

// Moves the region at `from` so that it lands before the row `to` (to == size: at the end).
void moveRegion(std::vector<Region>& regions, size_t from, size_t to);

// Row texts of the region list window: "Nom", "Temps" ("%s-%s"), "Fichier".
struct RegionRow {
  std::string name, time, source;
};
RegionRow regionRow(const Region& r);

// "AutoGapTime" as a length: 0 … 3 600 000 ms, whatever the stored value.
constexpr int32_t kMaxGapMs = 3600000;
int32_t clampGapMs(int64_t ms);

// The assembled sound: the first piece, then for each further piece the gap (when `gap`) and the
// piece converted to the first one's rate and channels. Cancelled when a conversion is cancelled;
// Failed when the result would be too long or a conversion fails. `out` changes only on Done.
TaskResult assembleSounds(const std::vector<const Sound*>& pieces, bool gap, int32_t gapMs, Sound& out,
                          IProgress& progress);

enum class ExportTarget { Ready, InvalidName, TooLong };
// The file a region is exported to: folder + filtered name + extension. A name that filters to
// nothing or names a device is InvalidName; a path beyond the path limit is TooLong (never cut).
ExportTarget regionExportTarget(const std::string& folder, std::string_view name, const std::string& extension,
                                std::string* target);
// "Le nom de la zone \"%s\" contient des caractères non valides…"
std::string invalidRegionFileNameText(const std::string& name);
// "La zone \"%s\" existe déjà dans le répertoire de destination. voulez vous le remplacer?"
std::string regionExistsInFolderText(const std::string& name);
std::string exportPathTooLongText(const std::string& name);

}  // namespace tv
