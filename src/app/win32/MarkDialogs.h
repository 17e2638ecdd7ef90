// The small dialogs of the bookmark and region commands: a name, the bookmark to select to, the
// export folder and format, the assembly of regions and its gap.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tv {

// Asks for a name under `prompt`, proposing `initial`; nullopt on Cancel.
std::optional<std::string> askMarkName(HWND parent, const std::string& prompt, const std::string& initial);

// One of `names` chosen in a list; nullopt on Cancel or with nothing chosen.
std::optional<size_t> pickBookmark(HWND parent, const std::vector<std::string>& names);

// The export dialog: the folder ("ExportRegionFolder") and the format ("ExportRegionFormat", an
// index into the save types); both stored on OK. The chosen extension (".wav"…) on OK.
struct ExportChoice {
  std::string folder, extension;
};
std::optional<ExportChoice> runExportDialog(HWND parent);
// The save formats offered for export, in the Save As dialog's order: their extensions.
std::vector<std::string> exportExtensions();

// The assemble dialog over the regions' names: the indices of the assembly list in order (the
// same region may come several times); nullopt on Cancel. `play` toggles playback of a region.
std::optional<std::vector<size_t>> runAssembleDialog(HWND parent, const std::vector<std::string>& regionNames,
                                                     const std::function<void(size_t)>& play);

}  // namespace tv
