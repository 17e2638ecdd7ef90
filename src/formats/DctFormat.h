// The DCT dictation container: a header of dictation details (author fields, notes, attachments)
// around a complete WAV file, which loading copies out to a temporary WAV. Little-endian:
//   version (2, below 4) · total size (4, the file's size) · flags (4: 0x2 encrypted, 0x4 attachments)
//   · 8 bytes · [version 3: 4-byte size n + n bytes] · 4 bytes · eleven texts (1-byte length + bytes)
//   · 1 byte · notes (4-byte size + bytes) · [attachments: count byte, then per attachment a
//   1-byte-length name, a 4-byte size and that many bytes] · [version ≥ 1: channel count (1),
//   audio size (4)] · audio (version 0: the rest of the file).
// Encrypted dictations (version 2 and later) are refused, never decoded.
#pragma once
#include <cstdint>
#include <string>

#include "core/File.h"
#include "core/Progress.h"
#include "core/TaskResult.h"

namespace tv {

struct DctLayout {
  bool valid = false;
  std::string message;      // why not, when not valid
  int version = 0;
  int64_t audioOffset = 0;  // where the embedded WAV starts
  int64_t audioSize = 0;    // its length, within the file
};

// Walks the header of an open file from its start.
DctLayout parseDctLayout(File& file);

// Copies the embedded WAV of `src` into `tmp` in blocks of 32768 bytes with progress and Cancel.
// Cancelled leaves the partial temporary file for a later load to reuse; Failed sets *error.
TaskResult ExtractDct(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error);

}  // namespace tv
