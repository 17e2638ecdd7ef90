// ".tvb" scripts are files anyone can hand over: whatever one holds, reading takes only records that
// lie wholly inside it, writing them back gives the bytes they came from, and resolving and
// summarising each record never reads past its data.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "batch/BatchCommands.h"
#include "batch/BatchScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> bytes(data, data + size);
  tv::BatchCommands commands;
  if (tv::parseBatchScript(bytes, commands) != tv::ScriptReadStatus::Done) {
    if (!commands.empty()) __builtin_trap();
    return 0;
  }
  const std::vector<uint8_t> again = tv::batchScriptBytes(commands);
  // What was read is a prefix of the input, byte for byte.
  if (again.size() > size || !std::equal(again.begin(), again.end(), data)) __builtin_trap();
  tv::MemorySettings settings;
  const tv::RememberedValues remembered{settings, ""};
  for (const tv::BatchCommand& c : commands) {
    if (c.data.size() > size_t{tv::kMaxBatchRecordData}) __builtin_trap();
    std::string refusal;
    auto r = tv::resolveBatchCommand(c, remembered, &refusal);
    if (!r && tv::batchCommandInfo(c.type) && refusal.empty()) __builtin_trap();
    if (r && r->args.points.size() > tv::kMaxEnvelopePoints) __builtin_trap();
    (void)tv::batchSummary(c, settings);
  }
  return 0;
}
