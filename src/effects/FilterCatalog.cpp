#include "effects/FilterCatalog.h"

#include <cstring>

#include "effects/EqCurve.h"
#include "effects/EqualizerEffect.h"
#include "effects/StoredValues.h"

namespace tv {

namespace {

template <class T, class... A>
std::unique_ptr<RangeEffect> make(A&&... a) {
  return std::make_unique<T>(std::forward<A>(a)...);
}

ParamSpec stored(const char* section, const char* key, int32_t min, int32_t max, const char* tooHigh = nullptr,
                 const char* tooLow = nullptr) {
  const StoredValue* v = findStoredValue(section, key);
  return {section, key, v ? v->defaultValue : 0, min, max, tooHigh, tooLow};
}

void put(std::vector<EffectEntry>& table, EffectEntry e) {
  for (EffectEntry& old : table)
    if (std::strcmp(old.cliName, e.cliName) == 0) {
      old = std::move(e);
      return;
    }
  table.push_back(std::move(e));
}

}  // namespace

void addFilterEffects(std::vector<EffectEntry>& t) {
  {
    EffectEntry e{"eq", 4003, {stored("StoredValues", "EQPreset", 0, kEqGeneratorRows - 1)}, true, false, true, Preroll::OneSecond, {},
                  [](const EffectArgs& a) { return make<EqualizerEffect>(a.points); }};
    e.pointFile = kEqualizerFile;
    // A generator row named without a curve draws that row's curve from its default settings.
    e.pointsFromPreset = [](EffectArgs& a) {
      if (const EqGeneratorInfo* g = eqGenerator(a.values[0])) a.points = generateEqCurve(a.values[0], g->defaults);
    };
    put(t, std::move(e));
  }
}

}  // namespace tv
