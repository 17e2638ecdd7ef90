// The batch converter's script (".tvb"): a version byte 0, then command records back to back, each
// a little-endian int32 type, an int32 data length and that many data bytes; no count and no
// terminator. Scripts come from anywhere, so every length is checked against the bytes that are
// really there before anything is taken.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

struct BatchCommand {
  int32_t type = 0;            // 0 … 19 are run; any other value is kept and written back untouched
  std::vector<uint8_t> data;   // the command's own settings (see BatchCommands.h for each layout)
  bool operator==(const BatchCommand&) const = default;
};
using BatchCommands = std::vector<BatchCommand>;

// The largest data a record may carry: the longest layout is 129 bytes, and a record claiming more
// than this is treated as the end of the readable script.
constexpr int32_t kMaxBatchRecordData = 64 * 1024;

constexpr const char* kUntitledScriptName = "Untitled.tvb";
constexpr const char* kScriptExtension = "tvb";

enum class ScriptReadStatus {
  Done,        // the records that could be read whole
  CannotOpen,  // no such file, a folder, or unreadable
  BadVersion,  // empty file or first byte other than 0: nothing is taken
};

// "Ce fichier ne peut être lu avec cette version de Trelvox ou est peut être endommagé."
extern const char* const kScriptBadVersionText;
// "Trelvox ne parvient pas à ouvrir ce fichier. Le fichier n'existe pas ou est peut être endommagé."
extern const char* const kScriptCannotOpenText;
constexpr const char* kScriptErrorTitle = "Erreur Fichier";

// Reads records until the bytes run out. A record whose type or length field is cut, whose length
// is negative, above kMaxBatchRecordData or beyond the bytes left ends the reading: the records
// before it are kept. `commands` is replaced (left empty on BadVersion).
ScriptReadStatus parseBatchScript(const std::vector<uint8_t>& bytes, BatchCommands& commands);
std::vector<uint8_t> batchScriptBytes(const BatchCommands& commands);

// The file forms. Writing goes through a temporary beside the target that replaces it only when
// complete, so a failed save never damages the script it was to replace.
ScriptReadStatus readBatchScript(const std::string& path, BatchCommands& commands);
bool writeBatchScript(const std::string& path, const BatchCommands& commands);

}  // namespace tv
