#include "effects/FilterCatalog.h"

#include <cstring>

#include "effects/ClickRepairEffect.h"
#include "effects/CompressorEffect.h"
#include "effects/DistortionEffect.h"
#include "effects/EqCurve.h"
#include "effects/EqualizerEffect.h"
#include "effects/HighPassEffect.h"
#include "effects/NoiseGateEffect.h"
#include "effects/NoiseReduction.h"
#include "effects/OnePoleFilter.h"
#include "effects/StoredValues.h"
#include "effects/VocalReductionEffect.h"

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
  put(t, {"highpass", 4011, {stored("StoredValues", "LowCutFreq", 0, 100000)}, false, false, true, Preroll::HalfSecond,
          {{"Nettoyage Sonore Général", 200}, {"Qualité Sonore Radio / Téléphone", 4000}},
          [](const EffectArgs& a) { return make<HighPassEffect>(a.values[0]); }});
  put(t, {"lowpass1", 0, {{"StoredValues", "Freq", 5000, 1, 100000, nullptr, nullptr}}, false, false, false, Preroll::HalfSecond, {},
          [](const EffectArgs& a) { return make<OnePoleEffect>(OnePoleFilter::Kind::LowPass, a.values[0]); }});
  put(t, {"highpass1", 0, {{"StoredValues", "Freq", 100, 1, 100000, nullptr, nullptr}}, false, false, false, Preroll::HalfSecond, {},
          [](const EffectArgs& a) { return make<OnePoleEffect>(OnePoleFilter::Kind::HighPass, a.values[0]); }});
  {
    // The degree is stored as text ("0.5"); a value outside 0 … 1 is refused with the dialog's
    // message (which speaks of a delay in milliseconds, as the dialog always has).
    const char* refusal = "Le Délai doit être compris entre 0.0 et 1.0 millisecondes";
    ParamSpec degree{"Distortion", "Degree", 500, 0, 1000, refusal, refusal, 1000};
    put(t, {"distortion", 4026, {degree, stored("Distortion", "Level", -20, 3)}, false, false, true, Preroll::HalfSecond,
            {{"Clip", 1000}, {"Lourd", 600}, {"Moyen", 300}, {"Léger", 100}},
            [](const EffectArgs& a) { return make<DistortionEffect>(a.values[0], a.values[1]); }});
  }
  put(t, {"amradio", 0, {}, false, false, false, Preroll::HalfSecond, {},
          [](const EffectArgs&) { return make<BandShapeEffect>("Effet Radio de MA", kAmRadio); }});
  put(t, {"compressor", 4012,
          {stored("StoredValues", "CompressorThreshold", -40, 0), stored("StoredValues", "CompressorRatio", 0, kCompressorRatios - 1),
           stored("StoredValues", "CompressorLimit", 0, 12)},
          false, false, true, Preroll::HalfSecond,
          // The preset row sets the threshold here; the dialog takes all three values from kCompressorPresets.
          {{kCompressorPresets[0].name, kCompressorPresets[0].threshold}, {kCompressorPresets[1].name, kCompressorPresets[1].threshold}},
          [](const EffectArgs& a) { return make<CompressorEffect>(a.values[0], a.values[1], a.values[2]); }});
  put(t, {"noisegate", 0, {stored("StoredValues", "NoiseGateLevel", kGateMinDb, 0)}, false, false, true, Preroll::OneSecond,
          {{"Supprimer Souffle et Bourdonnement", -20}},
          [](const EffectArgs& a) { return make<NoiseGateEffect>(a.values[0]); }});
  {
    EffectEntry e{"noisereduction", 4010, {stored("StoredValues", "SSNoiseThreshold", 0, 100)}, false, false, true,
                  Preroll::OneSecond, {{"Appliquer à la Voix", 20}, {"Appliquer à la Musique", 10}},
                  [](const EffectArgs& a) { return make<NoiseReductionEffect>(false, a.values[0]); }};
    // With a noise sample, the profile taken from it (the shared profile); otherwise from the range.
    e.fileKey = "NoiseSample";
    e.makeWithFile = [](const EffectArgs& a) { return make<NoiseReductionEffect>(true, a.values[0]); };
    put(t, std::move(e));
  }
  put(t, {"vocalreduction", 0, {}, false, true, false, Preroll::OneSecond, {},
          [](const EffectArgs&) { return make<VocalReductionEffect>(); }});
  put(t, {"clickrepair", 7009, {stored("Settings", "ClickSensitivity", 1, 100), stored("Settings", "MaxClickLength", 1, 100000)},
          false, false, false, Preroll::OneSecond, {},
          [](const EffectArgs& a) { return make<ClickRepairEffect>(a.values[0], a.values[1], ClickRepairMode::Automatic); }});
  put(t, {"telephone", 0, {}, false, false, false, Preroll::HalfSecond, {},
          [](const EffectArgs&) { return make<BandShapeEffect>("Effet Téléphone", kTelephone); }});
}

}  // namespace tv
