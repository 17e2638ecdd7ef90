#include "batch/BatchScript.h"

#include <algorithm>

#include "core/File.h"
#include "core/Replacement.h"

namespace tv {

const char* const kScriptBadVersionText =
    "Ce fichier ne peut être lu avec cette version de Trelvox ou est peut être endommagé.";
const char* const kScriptCannotOpenText =
    "Trelvox ne parvient pas à ouvrir ce fichier. Le fichier n'existe pas ou est peut être endommagé.";

namespace {

bool readInt32(const std::vector<uint8_t>& b, size_t& at, int32_t& v) {
  if (b.size() - at < 4) return false;
  const uint32_t u = uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
  v = static_cast<int32_t>(u);
  at += 4;
  return true;
}

void putInt32(std::vector<uint8_t>& b, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

}  // namespace

ScriptReadStatus parseBatchScript(const std::vector<uint8_t>& bytes, BatchCommands& commands) {
  commands.clear();
  if (bytes.empty() || bytes[0] != 0) return ScriptReadStatus::BadVersion;
  size_t at = 1;
  while (at < bytes.size()) {
    BatchCommand c;
    int32_t length = 0;
    if (!readInt32(bytes, at, c.type) || !readInt32(bytes, at, length)) break;
    if (length < 0 || length > kMaxBatchRecordData || static_cast<size_t>(length) > bytes.size() - at) break;
    c.data.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += static_cast<size_t>(length);
    commands.push_back(std::move(c));
  }
  return ScriptReadStatus::Done;
}

std::vector<uint8_t> batchScriptBytes(const BatchCommands& commands) {
  std::vector<uint8_t> b{0};
  for (const BatchCommand& c : commands) {
    putInt32(b, c.type);
    putInt32(b, static_cast<int32_t>(c.data.size()));
    b.insert(b.end(), c.data.begin(), c.data.end());
  }
  return b;
}

ScriptReadStatus readBatchScript(const std::string& path, BatchCommands& commands) {
  commands.clear();
  File f;
  if (!f.open(path, File::Mode::Read)) return ScriptReadStatus::CannotOpen;
  const int64_t size = f.size();
  // A script of the largest records a person could build is a few kilobytes; anything far beyond
  // that is not a script, and reading it whole would only cost memory.
  constexpr int64_t kMaxScriptBytes = int64_t{64} << 20;
  if (size < 0) return ScriptReadStatus::CannotOpen;
  std::vector<uint8_t> bytes(static_cast<size_t>(std::min(size, kMaxScriptBytes)));
  if (!bytes.empty() && f.read(bytes.data(), bytes.size()) != bytes.size()) return ScriptReadStatus::CannotOpen;
  return parseBatchScript(bytes, commands);
}

bool writeBatchScript(const std::string& path, const BatchCommands& commands) {
  Replacement replacement;
  if (replacement.begin(path) != ReplacementStatus::Ready) return false;
  const std::vector<uint8_t> bytes = batchScriptBytes(commands);
  {
    File f;
    if (!f.open(replacement.temporaryPath(), File::Mode::CreateAlways)) return false;
    if (!f.write(bytes.data(), bytes.size())) return false;
    if (!f.close()) return false;
  }
  return replacement.commit();
}

}  // namespace tv
