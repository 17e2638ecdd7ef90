// The remembered effect parameters: every registry value the effect commands read and write, with
// the default an absent or empty value yields (and, where the batch converter's display shows
// another, that one too).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "settings/Settings.h"

namespace tv {

struct StoredValue {
  const char* section;
  const char* key;
  const char* meaning;
  int32_t defaultValue;
  int32_t batchDefault;     // the batch converter's display default (same unless stated)
  const char* textDefault;  // non-null for values stored as text ("0.5", a folder)
};

const std::vector<StoredValue>& storedValues();
// The row of section/key, or nullptr.
const StoredValue* findStoredValue(const std::string& section, const std::string& key);

// The remembered integer, or the table's default when absent or empty (0 for a key not in the
// table).
int32_t readStoredInt(ISettings& settings, const std::string& section, const std::string& key);
void writeStoredInt(ISettings& settings, const std::string& section, const std::string& key, int32_t value);

}  // namespace tv
