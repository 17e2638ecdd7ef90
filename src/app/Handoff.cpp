/*
 * Builds and reads the fixed-size command-line record sent to a running instance, and holds the
 * small rules for self-restart, for spotting an instance by its window title, and for choosing
 * installer mode from an executable trailer or name. encodeHandoff checks overlongHandoffArgument
 * before writing, and decodeHandoff reads the same layout back with its own bounds checks.
 */
#include "app/Handoff.h"

#include <algorithm>
#include <cstring>

#include "core/Path.h"

namespace tv {

int overlongHandoffArgument(const std::vector<std::string>& args) {
  const size_t count = std::min<size_t>(args.size(), kHandoffSlots);
  for (size_t i = 0; i < count; ++i)
    if (args[i].size() > kHandoffSlotBytes - 1) return static_cast<int>(i);
  return -1;
}

std::vector<uint8_t> encodeHandoff(const std::vector<std::string>& args) {
  if (overlongHandoffArgument(args) >= 0) return {};
  std::vector<uint8_t> out(kHandoffBytes, 0);
  const int32_t count = static_cast<int32_t>(std::min<size_t>(args.size(), kHandoffSlots));
  const uint32_t c = static_cast<uint32_t>(count);
  // The count is written little-endian, byte by byte. Slot i starts at 4 + i*260, so with two
  // arguments the second begins at byte 264, and the zero fill supplies each terminator.
  out[0] = static_cast<uint8_t>(c);
  out[1] = static_cast<uint8_t>(c >> 8);
  out[2] = static_cast<uint8_t>(c >> 16);
  out[3] = static_cast<uint8_t>(c >> 24);
  for (int32_t i = 0; i < count; ++i) {
    const std::string& a = args[static_cast<size_t>(i)];
    std::memcpy(out.data() + 4 + static_cast<size_t>(i) * kHandoffSlotBytes, a.data(), a.size());
  }
  return out;
}

bool decodeHandoff(const void* data, uint32_t size, std::vector<std::string>& args) {
  args.clear();
  if (!data || size != kHandoffBytes) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const uint32_t raw = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
  const int32_t count = static_cast<int32_t>(raw);
  // A count read as 0x80000000 or above turns negative here and is refused like 0. An empty
  // argument list encodes to count 0, so its record is refused too.
  if (count <= 0) return false;
  const int32_t n = std::min<int32_t>(count, kHandoffSlots);
  for (int32_t i = 0; i < n; ++i) {
    const char* slot = reinterpret_cast<const char*>(p + 4 + static_cast<size_t>(i) * kHandoffSlotBytes);
    // A slot with no NUL in its 260 bytes discards every argument already read, so a failed decode
    // always leaves args empty.
    const size_t len = strnlen(slot, kHandoffSlotBytes);
    if (len == kHandoffSlotBytes) {
      args.clear();
      return false;
    }
    args.emplace_back(slot, len);
  }
  return true;
}

bool shouldSelfRestart(const std::vector<std::string>& args, bool alreadyRestarted) {
  if (alreadyRestarted || args.size() <= 1) return false;
  return args.back() != "-block" && args[1] != "-install";
}

bool isInstanceTitle(const std::string& title) {
  return title.size() >= 7 && title.compare(0, 7, "Trelvox") == 0;
}

RunMode classifyTrailer(uint32_t trailer) {
  if (trailer == 0x0F0FF0F0u) return RunMode::Installer;
  if (trailer == 0xF0F00F0Fu) return RunMode::Uninstaller;
  return RunMode::Editor;
}

bool isInstallerName(const std::string& exePath) {
  std::string name = fileNameOf(exePath);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  // Only ASCII letters are upper-cased, so "my_setup.exe" gives "MY_SETUP" and matches.
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return name.find("SETUP") != std::string::npos;
}

}  // namespace tv
