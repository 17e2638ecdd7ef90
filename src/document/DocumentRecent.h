// A document entering the recent-file list (when it is closed, and after it is opened or saved
// under a name).
#pragma once
#include <cstdint>

#include "document/AudioDocument.h"
#include "settings/RecentFiles.h"

namespace tv {

// Records the document's path as used at `now` (seconds since 1970, UTC) and returns its slot; a
// document without a file name yet is not listed (0). The caller rebuilds the menu.
int AddRecentFile(ISettings& settings, const AudioDocument& doc, int64_t now);

}  // namespace tv
