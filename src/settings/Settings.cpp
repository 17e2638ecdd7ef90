/*
 * Turns section and key reads and writes into calls on a store's three primitives (getValue,
 * setValue, eraseValue), and decides here which root is consulted first, how text is cut and
 * parsed, and which roots a write goes to. General reads try the user root, then the machine root.
 * Writes that reach both roots go to the machine root first, then the user root, so a refused
 * machine write still leaves the user's copy. MemorySettings keeps values in a map keyed by root,
 * key path and name. The free functions at the end send every call through settingsStore(), which
 * returns the installed store when one is set and a process-wide MemorySettings otherwise.
 */
#include "settings/Settings.h"

#include <cctype>

namespace tv {

std::string settingsKeyPath(const std::string& section) { return "Software\\Holvane\\Trelvox\\" + section; }
std::string componentKeyPath(const std::string& name) { return "Software\\Holvane\\Components\\" + name; }

// Reads like atoi: leading white space, one optional sign, then digits up to the first non-digit,
// and no digits gives 0. The magnitude is built in 64 bits and saturated at the end, so "  -42abc"
// gives -42.
int32_t parseSettingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // The cap sits at INT32_MAX + 1 rather than INT32_MAX so that "-2147483648" stays exact and
    // negates to INT32_MIN. "99999999999" is capped at 2147483648 and then returns INT32_MAX. The
    // cap also keeps v * 10 from overflowing int64.
    if (v > int64_t{INT32_MAX} + 1) v = int64_t{INT32_MAX} + 1;  // stays beyond range once it is
  }
  if (negative) v = -v;
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

// The readers below never pass empty text here, since they turn an empty value into their
// fallback. "1", "yes" and "true" all read true.
bool parseSettingBool(const std::string& text) { return text.empty() || text[0] != '0'; }

// A character is counted at each byte that is not a UTF-8 continuation byte (10xxxxxx). When the
// 260th such lead byte is reached, the text is cut just before it, so the 259th character keeps
// all its continuation bytes. For example, 300 ASCII bytes give the first 259, and text of 259
// characters or fewer comes back whole.
std::string cutSettingText(const std::string& text) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (chars == kMaxSettingChars) return text.substr(0, i);
    ++chars;
  }
  return text;
}

namespace {

// Counts characters the same way cutSettingText does, so the path limits below agree with the cut
// applied to other strings.
size_t charCount(const std::string& text) {
  size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

// Never consults the machine root. An absent value returns fallback uncut, while a present value,
// even an empty one, returns its cut text.
std::string ISettings::readUserString(const std::string& section, const std::string& key,
                                      const std::string& fallback) {
  auto v = getValue(SettingsRoot::User, settingsKeyPath(section), key);
  return v ? cutSettingText(*v) : fallback;
}

std::string ISettings::readString(const std::string& section, const std::string& key) {
  const std::string path = settingsKeyPath(section);
  auto v = getValue(SettingsRoot::User, path, key);
  // The machine value is consulted only when the user value is absent, so an empty user value
  // hides the machine's value.
  if (!v) v = getValue(SettingsRoot::Machine, path, key);
  return v ? cutSettingText(*v) : std::string();
}

// readString returns "" both for an absent value and for a stored empty one, so both give
// fallback.
int32_t ISettings::readInt(const std::string& section, const std::string& key, int32_t fallback) {
  std::string text = readString(section, key);
  return text.empty() ? fallback : parseSettingInt(text);
}

int32_t ISettings::readUserInt(const std::string& section, const std::string& key, int32_t fallback) {
  std::string text = readUserString(section, key, std::string());
  return text.empty() ? fallback : parseSettingInt(text);
}

bool ISettings::readUserBool(const std::string& section, const std::string& key, bool fallback) {
  std::string text = readUserString(section, key, std::string());
  return text.empty() ? fallback : parseSettingBool(text);
}

bool ISettings::readBool(const std::string& section, const std::string& key, bool fallback) {
  std::string text = readString(section, key);
  return text.empty() ? fallback : parseSettingBool(text);
}

std::string ISettings::readUserPath(const std::string& section, const std::string& key) {
  auto v = getValue(SettingsRoot::User, settingsKeyPath(section), key);
  // An over-long value is refused whole rather than cut. An empty stored value returns "", just
  // like an absent one.
  if (!v || charCount(*v) > kMaxSettingChars) return std::string();
  return *v;
}

bool ISettings::readComponentPath(const std::string& name, std::string& path) {
  const std::string keyPath = componentKeyPath(name);
  // The machine root wins, and an empty or over-long machine value falls through to the user root.
  // When false is returned, path is left untouched.
  for (SettingsRoot root : {SettingsRoot::Machine, SettingsRoot::User}) {
    auto v = getValue(root, keyPath, "Path");
    if (v && !v->empty() && charCount(*v) <= kMaxSettingChars) {
      path = *v;
      return true;
    }
  }
  return false;
}

void ISettings::writeUserString(const std::string& section, const std::string& key, const std::string& text) {
  setValue(SettingsRoot::User, settingsKeyPath(section), key, text);
}
void ISettings::writeUserInt(const std::string& section, const std::string& key, int32_t value) {
  writeUserString(section, key, std::to_string(value));
}
void ISettings::writeUserBool(const std::string& section, const std::string& key, bool flag) {
  writeUserString(section, key, flag ? "1" : "0");
}

// Both writes get the same text. Each setValue result is dropped, so the user copy is written even
// when the machine write fails.
void ISettings::writeString(const std::string& section, const std::string& key, const std::string& text) {
  const std::string path = settingsKeyPath(section);
  setValue(SettingsRoot::Machine, path, key, text);  // a refusal is expected without admin rights
  setValue(SettingsRoot::User, path, key, text);
}
void ISettings::writeInt(const std::string& section, const std::string& key, int32_t value) {
  writeString(section, key, std::to_string(value));
}
void ISettings::writeBool(const std::string& section, const std::string& key, bool flag) {
  writeString(section, key, flag ? "1" : "0");
}

// Erases from the user root only, so any machine copy of the value stays.
void ISettings::deleteRecentValue(const std::string& key) {
  eraseValue(SettingsRoot::User, settingsKeyPath("Recent"), key);
}

std::optional<std::string> MemorySettings::getValue(SettingsRoot root, const std::string& keyPath,
                                                    const std::string& name) {
  auto it = values.find({root, keyPath, name});
  if (it == values.end()) return std::nullopt;
  return it->second;
}

bool MemorySettings::setValue(SettingsRoot root, const std::string& keyPath, const std::string& name,
                              const std::string& text) {
  // A read-only machine root refuses the write without touching the map.
  if (root == SettingsRoot::Machine && !machineWritable) return false;
  values[{root, keyPath, name}] = text;
  return true;
}

void MemorySettings::eraseValue(SettingsRoot root, const std::string& keyPath, const std::string& name) {
  values.erase({root, keyPath, name});
}

namespace {
ISettings* installedStore = nullptr;
}

ISettings& settingsStore() {
  // A function-local static, so the memory store is built on first use and lives for the rest of
  // the process.
  static MemorySettings processStore;
  return installedStore ? *installedStore : processStore;
}

// Only the pointer is kept. A store destroyed while still installed would leave settingsStore
// returning a dangling reference.
void setSettingsStore(ISettings* store) { installedStore = store; }

// Each function below forwards to the store that is current at the time of the call, so installing
// a store changes only later calls.
std::string ReadUserString(const std::string& section, const std::string& key, const std::string& fallback) {
  return settingsStore().readUserString(section, key, fallback);
}
std::string ReadString(const std::string& section, const std::string& key) {
  return settingsStore().readString(section, key);
}
int32_t ReadInt(const std::string& section, const std::string& key, int32_t fallback) {
  return settingsStore().readInt(section, key, fallback);
}
int32_t ReadUserInt(const std::string& section, const std::string& key, int32_t fallback) {
  return settingsStore().readUserInt(section, key, fallback);
}
bool ReadUserBool(const std::string& section, const std::string& key, bool fallback) {
  return settingsStore().readUserBool(section, key, fallback);
}
bool ReadBool(const std::string& section, const std::string& key, bool fallback) {
  return settingsStore().readBool(section, key, fallback);
}
bool ReadComponentPath(const std::string& name, std::string& path) {
  return settingsStore().readComponentPath(name, path);
}
void WriteUserString(const std::string& section, const std::string& key, const std::string& text) {
  settingsStore().writeUserString(section, key, text);
}
void WriteUserInt(const std::string& section, const std::string& key, int32_t value) {
  settingsStore().writeUserInt(section, key, value);
}
void WriteUserBool(const std::string& section, const std::string& key, bool flag) {
  settingsStore().writeUserBool(section, key, flag);
}
void WriteString(const std::string& section, const std::string& key, const std::string& text) {
  settingsStore().writeString(section, key, text);
}
void WriteInt(const std::string& section, const std::string& key, int32_t value) {
  settingsStore().writeInt(section, key, value);
}
void WriteBool(const std::string& section, const std::string& key, bool flag) {
  settingsStore().writeBool(section, key, flag);
}
void DeleteRecentValue(const std::string& key) { settingsStore().deleteRecentValue(key); }

}  // namespace tv
