// The settings store as the portable code sees it: text values under named sections of the
// current user's part of the store, in the manner of the registry's REG_SZ values under
// Software\Holvane\Trelvox\<section>. Integers are kept as decimal text, as the registry does.
// The Win32 side implements it over the registry; tests and the command-line tool use the
// in-memory store below.
#pragma once
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

namespace tv {

class ISettings {
 public:
  virtual ~ISettings() = default;

  // The stored text, or `fallback` when the value is absent.
  virtual std::string readUserString(const std::string& section, const std::string& key,
                                     const std::string& fallback) = 0;
  virtual void writeUserString(const std::string& section, const std::string& key, const std::string& value) = 0;

  // A value that is absent or not a decimal number gives `fallback`; numbers beyond int32 are
  // clamped rather than wrapped.
  virtual int32_t readUserInt(const std::string& section, const std::string& key, int32_t fallback) {
    std::string text = readUserString(section, key, std::string());
    if (text.empty()) return fallback;
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str()) return fallback;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
  }
  virtual void writeUserInt(const std::string& section, const std::string& key, int32_t value) {
    writeUserString(section, key, std::to_string(value));
  }
};

// Settings kept in memory: the headless store of the command-line tool and the tests.
class MemorySettings : public ISettings {
 public:
  std::string readUserString(const std::string& section, const std::string& key,
                             const std::string& fallback) override {
    auto it = values.find({section, key});
    return it == values.end() ? fallback : it->second;
  }
  void writeUserString(const std::string& section, const std::string& key, const std::string& value) override {
    values[{section, key}] = value;
  }

  std::map<std::pair<std::string, std::string>, std::string> values;
};

}  // namespace tv
