// Opening a file whose tags are read or written. Another program (a player, an indexer) may hold it
// for a moment: opening is retried for up to a second while the file exists. Nothing is created.
#pragma once
#include <string>

#include "core/File.h"

namespace tv {

// `mode` is File::Mode::Read or File::Mode::Update.
bool openTagFile(File& file, const std::string& path, File::Mode mode);

}  // namespace tv
