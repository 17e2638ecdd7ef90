// User keyboard shortcuts: key codes, the records that bind a key to a sequence of commands, the
// "keys.dat" file that stores them, and the names shown for keys and command lists.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tv {

constexpr uint32_t kKeyAlt = 0x10000;
constexpr uint32_t kKeyCtrl = 0x20000;
constexpr uint32_t kKeyShift = 0x40000;
constexpr size_t kMaxMacroCommands = 255;  // the record's count is one byte

inline uint32_t makeKeyCode(uint32_t virtualKey, bool alt, bool ctrl, bool shift) {
  return (virtualKey & 0xFFFF) | (alt ? kKeyAlt : 0) | (ctrl ? kKeyCtrl : 0) | (shift ? kKeyShift : 0);
}

struct KeyRecord {
  uint32_t keyCode = 0;
  std::vector<int32_t> commands;
};

enum class KeysFileStatus { Ok, Missing, BadVersion };

// Version byte 0, then records {u32 key code, u8 count, count × u32 command} little-endian to the
// end; a record cut short ends the list. A first byte other than 0 loads nothing.
KeysFileStatus parseKeysDat(const std::string& bytes, std::vector<KeyRecord>& records);
// Records with more than 255 commands keep their first 255 (the count is one byte).
std::string serializeKeysDat(const std::vector<KeyRecord>& records);

const KeyRecord* findKeyRecord(const std::vector<KeyRecord>& records, uint32_t keyCode);

// The commands a shortcut may run, in the order the macro dialog lists them.
struct MacroCommand {
  int32_t id;
  const char* name;
};
const std::vector<MacroCommand>& macroCommands();
const char* macroCommandName(int32_t id);  // "" for a command not in the table

// "Ctrl+", "Alt+", "Shift+" as the code says, then the system's name of the key; at most 259
// characters.
std::string formatKeyName(uint32_t keyCode, const std::function<std::string(uint32_t virtualKey)>& systemName);
// The names of the commands joined by "->".
std::string formatCommandList(const std::vector<int32_t>& ids);

// Keys that do not end the capture dialog by themselves.
bool isCaptureIgnoredKey(uint32_t virtualKey);

}  // namespace tv
