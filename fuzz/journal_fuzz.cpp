// The recovery journal is read back after a crash from a folder anything may have damaged: whatever
// it holds, reading gives documents and regions with one or two channels, positions inside their
// audio and well-formed names, and segments that lie inside the blocks the check accepts (the
// others read as silence); nothing reads past the bytes given.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "document/MarkBytes.h"
#include "document/RecoveryJournal.h"
#include "store/BlockStore.h"
#include "store/Sound.h"

namespace {

void openStore() {
  static bool opened = [] {
    char templ[] = "/tmp/tv-journal-fuzz-XXXXXX";
    const char* made = mkdtemp(templ);
    if (!made) __builtin_trap();
    std::string error;
    if (!tv::blockStore().open(made, &error)) __builtin_trap();
    return true;
  }();
  (void)opened;
}

// Even block ids "exist" and hold 1000 frames; odd ones are gone.
class EvenBlocks final : public tv::IBlockCheck {
 public:
  bool holds(tv::BlockId id, int, int64_t frames) const override { return id % 2 == 0 && frames <= 1000; }
};

// Record checksums would stop nearly every mutation at the first record; with the first byte odd,
// the rest of the input gets its checksums recomputed so that the record contents are explored.
std::string withChecksums(const uint8_t* data, size_t size) {
  std::string s(reinterpret_cast<const char*>(data), size);
  size_t at = 5;  // magic and version
  while (at + 5 <= s.size()) {
    const auto kind = static_cast<uint8_t>(s[at]);
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len |= static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1 + i])) << (8 * i);
    if (len > s.size() - at - 5 || s.size() - at - 5 - len < 4) break;
    uint32_t h = 2166136261u;
    h = (h ^ kind) * 16777619u;
    for (size_t i = 0; i < len; ++i) h = (h ^ static_cast<uint8_t>(s[at + 5 + i])) * 16777619u;
    for (int i = 0; i < 4; ++i) s[at + 5 + len + i] = static_cast<char>((h >> (8 * i)) & 0xFF);
    at += 5 + len + 4;
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  openStore();
  if (size == 0) return 0;
  const std::string input = (data[0] & 1) ? withChecksums(data + 1, size - 1)
                                          : std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::string_view bytes(input);
  tv::JournalSummary summary = tv::summarizeJournal(bytes);
  (void)tv::recoveryQuestion(summary.documentNames);
  tv::Workspace ws;
  tv::JournalReport report = tv::decodeJournal(bytes, EvenBlocks(), ws);
  (void)tv::recoveryLossText(report);
  auto checkChain = [](const tv::Sound& s) {
    if (s.channels < 1 || s.channels > 2 || s.sampleRate < 1) __builtin_trap();
    int64_t total = 0;
    for (const tv::Segment* n = s.first; n; n = n->next) {
      if (n->length < 0) __builtin_trap();
      if (n->block != tv::NO_BLOCK && (n->block % 2 != 0 || int64_t{n->offset} + n->length > 1000)) __builtin_trap();
      total += n->length;
    }
    if (total > INT32_MAX) __builtin_trap();
  };
  for (const tv::DocumentRef& d : ws.documents) {
    checkChain(d->sound);
    const int32_t len = tv::soundLength(d->sound);
    if (d->selectionStart < 0 || d->selectionStart > d->selectionEnd || d->selectionEnd > len) __builtin_trap();
    if (d->cursor < 0 || d->cursor > len || d->viewStart > d->viewEnd || d->viewEnd > len) __builtin_trap();
    if (!tv::isValidUtf8(d->name) || d->name.empty() || d->modified != 1) __builtin_trap();
    for (const tv::Bookmark& b : d->bookmarks)
      if (!tv::isValidUtf8(b.name) || !tv::isValidUtf8(b.documentName)) __builtin_trap();
  }
  for (const tv::Region& g : ws.regions) {
    checkChain(g.sound);
    if (!tv::isValidUtf8(g.name) || !tv::isValidUtf8(g.sourceName)) __builtin_trap();
  }
  return 0;
}
