// The settings store as the portable code sees it: text values in named sections, kept in the
// manner of the registry's REG_SZ values under Software\Holvane\Trelvox\<section>, in the current
// user's part of the store and, for a few values, in the machine's part as well. Integers are
// stored as decimal text and booleans as "1" / "0".
//
// A store implements three primitives on (root, key path, value name); everything else — which
// roots are consulted and in what order, how text becomes a number or a flag, the length limit — is
// decided here once, so that the registry store (settings/win32) and the in-memory store of the
// tests and the command-line tool behave alike.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace tv {

enum class SettingsRoot : uint8_t { User, Machine };

// Longest text a read keeps, in characters (the registry buffer of 260 less its terminator).
constexpr size_t kMaxSettingChars = 259;

// "Software\Holvane\Trelvox\<section>" and "Software\Holvane\Components\<name>".
std::string settingsKeyPath(const std::string& section);
std::string componentKeyPath(const std::string& name);

// The decimal reading of a stored integer, as atoi reads it ("abc" is 0, "12x" is 12) but saturated
// to int32 instead of overflowing.
int32_t parseSettingInt(const std::string& text);
// True unless the first character is "0" ("0" and "00" are false, "no" is true).
bool parseSettingBool(const std::string& text);
// `text` cut to kMaxSettingChars characters (never inside a UTF-8 sequence).
std::string cutSettingText(const std::string& text);

class ISettings {
 public:
  virtual ~ISettings() = default;

  // The whole stored text, or nothing when the key or value is absent or unreadable.
  virtual std::optional<std::string> getValue(SettingsRoot root, const std::string& keyPath,
                                              const std::string& name) = 0;
  // Creates the key when needed; false when the store refused (callers ignore machine failures).
  virtual bool setValue(SettingsRoot root, const std::string& keyPath, const std::string& name,
                        const std::string& text) = 0;
  virtual void eraseValue(SettingsRoot root, const std::string& keyPath, const std::string& name) = 0;

  // User root only. The stored text cut to 259 characters, or `fallback` when absent.
  std::string readUserString(const std::string& section, const std::string& key, const std::string& fallback);
  // User root, then machine root; "" when absent from both.
  std::string readString(const std::string& section, const std::string& key);
  // An empty or absent value gives `fallback`; anything else reads as parseSettingInt / parseSettingBool.
  int32_t readInt(const std::string& section, const std::string& key, int32_t fallback);
  int32_t readUserInt(const std::string& section, const std::string& key, int32_t fallback);
  bool readUserBool(const std::string& section, const std::string& key, bool fallback);
  bool readBool(const std::string& section, const std::string& key, bool fallback);
  // Values that name files or folders: a value longer than 259 characters counts as absent, because
  // a shortened path names another file (which would then be created, written or purged).
  std::string readUserPath(const std::string& section, const std::string& key);
  // The "Path" value of Software\Holvane\Components\<name>, machine root first, then user root.
  bool readComponentPath(const std::string& name, std::string& path);

  void writeUserString(const std::string& section, const std::string& key, const std::string& text);
  void writeUserInt(const std::string& section, const std::string& key, int32_t value);
  void writeUserBool(const std::string& section, const std::string& key, bool flag);
  // Machine root first (a refusal there is ignored: ordinary users may not write it), then user root.
  void writeString(const std::string& section, const std::string& key, const std::string& text);
  void writeInt(const std::string& section, const std::string& key, int32_t value);
  void writeBool(const std::string& section, const std::string& key, bool flag);
  // Deletes a value of the user's section "Recent".
  void deleteRecentValue(const std::string& key);
};

// Settings kept in memory: the headless store of the command-line tool and the tests. The machine
// root can be made read-only to stand for an ordinary user's rights.
class MemorySettings : public ISettings {
 public:
  std::optional<std::string> getValue(SettingsRoot root, const std::string& keyPath, const std::string& name) override;
  bool setValue(SettingsRoot root, const std::string& keyPath, const std::string& name, const std::string& text) override;
  void eraseValue(SettingsRoot root, const std::string& keyPath, const std::string& name) override;

  bool machineWritable = true;
  std::map<std::tuple<SettingsRoot, std::string, std::string>, std::string> values;
};

// The store the shell's functions below use: the registry in the editor, memory elsewhere until
// someone installs another. The caller keeps the installed store alive.
ISettings& settingsStore();
void setSettingsStore(ISettings* store);  // nullptr: back to the process's memory store

std::string ReadUserString(const std::string& section, const std::string& key, const std::string& fallback);
std::string ReadString(const std::string& section, const std::string& key);
int32_t ReadInt(const std::string& section, const std::string& key, int32_t fallback);
int32_t ReadUserInt(const std::string& section, const std::string& key, int32_t fallback);
bool ReadUserBool(const std::string& section, const std::string& key, bool fallback);
bool ReadBool(const std::string& section, const std::string& key, bool fallback);
bool ReadComponentPath(const std::string& name, std::string& path);
void WriteUserString(const std::string& section, const std::string& key, const std::string& text);
void WriteUserInt(const std::string& section, const std::string& key, int32_t value);
void WriteUserBool(const std::string& section, const std::string& key, bool flag);
void WriteString(const std::string& section, const std::string& key, const std::string& text);
void WriteInt(const std::string& section, const std::string& key, int32_t value);
void WriteBool(const std::string& section, const std::string& key, bool flag);
void DeleteRecentValue(const std::string& key);

}  // namespace tv
