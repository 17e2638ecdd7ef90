/*
 * Walks the command-line arguments in order and turns each switch or path into calls on a
 * CommandLineTarget. Switches are matched without regard to ASCII case, and a switch consumes its
 * operand. -batch ends the walk, and so does a -list whose file was read, so any later arguments
 * are ignored. splitListFile and pathArgumentIndexes follow the same operand rules for list files
 * and for resolving paths.
 */
#include "app/CommandLine.h"

#include <cstdlib>

#include "core/Path.h"

namespace tv {

namespace {

bool is(const std::string& arg, const char* name) { return asciiLower(arg) == name; }

// strtol gives 0 for text that is not a number, and results outside the int32 range are clamped to
// plus or minus 0x7FFFFFFF, so the lowest int32 value is never returned.
int32_t decimal(const std::string& text) {
  const long v = std::strtol(text.c_str(), nullptr, 10);
  if (v > 0x7FFFFFFFL) return 0x7FFFFFFF;
  if (v < -0x7FFFFFFFL) return -0x7FFFFFFF;
  return static_cast<int32_t>(v);
}

}  // namespace

std::string lowerExtension(const std::string& path) { return asciiLower(extensionOf(path)); }

std::vector<std::string> splitListFile(const std::string& bytes) {
  std::vector<std::string> lines;
  size_t i = 0;
  const size_t n = bytes.size();
  while (i < n) {
    size_t end = i;
    while (end < n && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    std::string line = bytes.substr(i, end - i);
    if (end < n) {
      const char first = bytes[end];
      ++end;
      // A second line-end byte is swallowed only when it differs from the first. CR LF is
      // therefore one break, but CR CR is two, and the empty line between them is skipped.
      if (end < n && (bytes[end] == '\r' || bytes[end] == '\n') && bytes[end] != first) ++end;
    }
    i = end;
    // Length is counted in UTF-16 code units, not bytes, so a non-ASCII path is measured as
    // Windows sees it.
    if (!line.empty() && utf16Length(line) <= 259) lines.push_back(std::move(line));
  }
  return lines;
}

std::vector<size_t> pathArgumentIndexes(const std::vector<std::string>& args) {
  std::vector<size_t> out;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (is(a, "-saveas") || is(a, "-list") || is(a, "-batch")) {
      // The operand is stepped over even when it starts with '-' and is not recorded, as
      // applyCommandLineArgs also consumes it.
      if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-') out.push_back(i + 1);
      ++i;
    } else if (is(a, "-window")) {
      // The two numbers of -window are skipped so they are not taken for paths.
      i += 2;
    } else if (!a.empty() && a[0] != '-') {
      out.push_back(i);
    }
  }
  return out;
}

void applyCommandLineArgs(const std::vector<std::string>& args, CommandLineTarget& target) {
  target.restoreAndForeground();
  bool shownOrOpened = false;
  const size_t n = args.size();
  for (size_t i = 1; i < n; ++i) {
    const std::string& a = args[i];
    if (is(a, "-block") || is(a, "-install")) continue;
    if (is(a, "-runedit")) { shownOrOpened = true; continue; }
    if (is(a, "-save")) { target.saveActive(); continue; }
    if (is(a, "-saveas")) {
      if (i + 1 < n) {
        ++i;
        if (!args[i].empty()) target.saveActiveAs(args[i]);
      }
      continue;
    }
    if (is(a, "-close")) { target.closeActive(); continue; }
    if (is(a, "-exit")) { target.quit(); continue; }
    if (is(a, "-minimize") || is(a, "-maximize") || is(a, "-restore")) {
      target.show(is(a, "-minimize") ? FrameShow::Minimized
                  : is(a, "-maximize") ? FrameShow::Maximized : FrameShow::Restored);
      shownOrOpened = true;
      continue;
    }
    if (is(a, "-window")) {
      const bool haveW = i + 1 < n, haveH = i + 2 < n;
      if (haveW && haveH) target.resizeClient(decimal(args[i + 1]), decimal(args[i + 2]));
      // As many of the two numbers as exist are consumed, but the resize happens only when both
      // are present; a lone width is dropped.
      i += haveH ? 2 : haveW ? 1 : 0;
      shownOrOpened = true;
      continue;
    }
    if (is(a, "-batch")) {
      if (i + 1 < n) {
        if (args[i + 1].empty()) target.openBatchWizard();
        else target.queueBatch(args[i + 1]);
      }
      // The walk ends whether or not an operand follows, and an empty operand opens the wizard
      // instead of queueing a script.
      break;
    }
    if (is(a, "-list")) {
      if (i + 1 >= n) continue;
      ++i;
      if (!args[i].empty() && args[i][0] == '-') continue;
      std::optional<std::string> bytes = target.readListFile(args[i]);
      if (!bytes) continue;
      for (const std::string& line : splitListFile(*bytes)) {
        // Lines with no extension are ignored. A .tvp project does not set shownOrOpened, so a
        // list holding only projects still ends with the splash.
        if (lowerExtension(line).empty()) continue;
        if (lowerExtension(line) == ".tvp") { target.openProject(line); continue; }
        shownOrOpened = true;
        target.openDocument(line);
      }
      break;
    }
    const std::string ext = lowerExtension(a);
    if (ext.empty()) continue;
    // As with list lines, opening a project alone still leaves the splash to be shown.
    if (ext == ".tvp") { target.openProject(a); continue; }
    shownOrOpened = true;
    target.openDocument(a);
  }
  if (!shownOrOpened) target.showSplash();
}

}  // namespace tv
