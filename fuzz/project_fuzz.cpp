// ".tvp" projects are files anyone can hand over: whatever one holds, reading either fails with the
// damaged-project message or gives documents and regions whose positions lie inside their audio,
// with one or two channels, and only well-formed names; nothing reads past the file's end.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/File.h"
#include "core/Progress.h"
#include "document/MarkBytes.h"
#include "document/ProjectFile.h"
#include "store/BlockStore.h"

namespace {

std::string scratch() {
  static std::string dir = [] {
    char templ[] = "/tmp/tv-project-fuzz-XXXXXX";
    const char* made = mkdtemp(templ);
    if (!made) __builtin_trap();
    std::string error;
    if (!tv::blockStore().open(made, &error)) __builtin_trap();
    return std::string(made);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = scratch() + "/input.tvp";
  {
    tv::File f(path, tv::File::Mode::CreateAlways);
    if (size && !f.write(data, size)) __builtin_trap();
  }
  tv::Workspace ws;
  tv::HeadlessProgress progress;
  std::string error;
  const tv::TaskResult r = tv::readProject(path, ws, progress, &error);
  if (r == tv::TaskResult::Failed && error.empty()) __builtin_trap();
  if (r == tv::TaskResult::Done && ws.projectPath != path) __builtin_trap();
  for (const tv::DocumentRef& d : ws.documents) {
    const int32_t len = tv::soundLength(d->sound);
    if (d->sound.channels < 1 || d->sound.channels > 2) __builtin_trap();
    if (d->selectionStart < 0 || d->selectionStart > d->selectionEnd || d->selectionEnd > len) __builtin_trap();
    if (d->cursor < 0 || d->cursor > len || !tv::isValidUtf8(d->name)) __builtin_trap();
    for (const tv::Bookmark& b : d->bookmarks)
      if (!tv::isValidUtf8(b.name) || !tv::isValidUtf8(b.documentName)) __builtin_trap();
  }
  for (const tv::Region& g : ws.regions)
    if (!tv::isValidUtf8(g.name) || !tv::isValidUtf8(g.sourceName)) __builtin_trap();
  return 0;
}
