// Free space on the working folder's volume, and the low-space warning callers run after edits.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "core/Prompts.h"

namespace tv {

// Bytes free to the user on the volume holding `path`, or -1 when the system cannot tell.
using FreeBytesQuery = std::function<int64_t(const std::string& path)>;

// The system's answer (std::filesystem::space, which is GetDiskFreeSpaceEx on Windows).
int64_t systemFreeBytes(const std::string& path);

// Free KiB as a 32-bit figure: (high 32 bits of the byte count, capped at 1023) << 22 | low 32 bits >> 10.
// 16 GiB when the query is not available.
uint32_t freeSpaceKb(const std::string& path, const FreeBytesQuery& query = systemFreeBytes);

// True when at least 3 MiB are free where this instance keeps its blocks; otherwise shows `message`
// in an information box titled "Espace Disque Insuffisant" and returns false.
bool checkWorkingSpace(IPrompts& prompts, const std::string& message, const FreeBytesQuery& query = systemFreeBytes);

// What a failed write into the working folder tells the user (the folder, the likely cause, and
// where to choose another).
std::string workingFolderWriteMessage(const std::string& folder);

}  // namespace tv
