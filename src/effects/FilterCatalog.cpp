#include "effects/FilterCatalog.h"

#include "core/CommandIds.h"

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

// The manual click repair's own sensitivity and longest click (µs), not the stored ones.
constexpr int32_t kManualClickSensitivity = 35;
constexpr int32_t kManualClickMicroseconds = 450;

}  // namespace

void addFilterEffects(std::vector<EffectEntry>& t) {
  auto add = [&](EffectEntry e) { t.push_back(std::move(e)); };
  {
    EffectEntry e{"eq", IDM_EQUALIZER, {stored("StoredValues", "EQPreset", 0, kEqGeneratorRows - 1)}, true, false,
                  {"LEqualizerDlg", DialogProcedure::Equalizer}, Preroll::OneSecond, {},
                  [](const EffectArgs& a) { return make<EqualizerEffect>(a.points); }};
    e.pointFile = kEqualizerFile;
    // A generator row named without a curve draws that row's curve from its default settings.
    e.pointsFromPreset = [](EffectArgs& a) {
      if (const EqGeneratorInfo* g = eqGenerator(a.values[0])) a.points = generateEqCurve(a.values[0], g->defaults);
    };
    add(std::move(e));
  }
  add({"highpass", IDM_HIGH_PASS, {stored("StoredValues", "LowCutFreq", 0, 100000)}, false, false, {"LHighPassDlg"},
       Preroll::HalfSecond, {{"Nettoyage Sonore Général", 200}, {"Qualité Sonore Radio / Téléphone", 4000}},
       [](const EffectArgs& a) { return make<HighPassEffect>(a.values[0]); }});
  // The one-pole filters keep their cut-off in sections of their own: a shared value would hand one
  // filter's frequency to the other.
  constexpr const char* kOnePoleRefusal = "La fréquence de coupure doit être comprise entre 1 et 100000 Hz. Veuillez réessayer.";
  add({"lowpass1", IDM_LOW_PASS_ONE_POLE, {{"OnePoleLowPass", "Freq", 5000, 1, 100000, kOnePoleRefusal, kOnePoleRefusal}},
       false, false, {"LOnePoleLowDlg"}, Preroll::HalfSecond, {},
       [](const EffectArgs& a) { return make<OnePoleEffect>(OnePoleFilter::Kind::LowPass, a.values[0]); }});
  add({"highpass1", IDM_HIGH_PASS_ONE_POLE, {{"OnePoleHighPass", "Freq", 100, 1, 100000, kOnePoleRefusal, kOnePoleRefusal}},
       false, false, {"LOnePoleHighDlg"}, Preroll::HalfSecond, {},
       [](const EffectArgs& a) { return make<OnePoleEffect>(OnePoleFilter::Kind::HighPass, a.values[0]); }});
  {
    // The degree is stored as text ("0.5"); a value outside 0 … 1 is refused with the dialog's
    // message (which speaks of a delay in milliseconds, as the dialog always has).
    const char* refusal = "Le Délai doit être compris entre 0.0 et 1.0 millisecondes";
    ParamSpec degree{"Distortion", "Degree", 500, 0, 1000, refusal, refusal, 1000};
    add({"distortion", IDM_DISTORTION, {degree, stored("Distortion", "Level", -20, 3)}, false, false,
         {"LDistortionDlg", DialogProcedure::Distortion}, Preroll::HalfSecond,
         {{"Clip", 1000}, {"Lourd", 600}, {"Moyen", 300}, {"Léger", 100}},
         [](const EffectArgs& a) { return make<DistortionEffect>(a.values[0], a.values[1]); }});
  }
  add({"amradio", IDM_AM_RADIO, {}, false, false, {}, Preroll::HalfSecond, {},
       [](const EffectArgs&) { return make<BandShapeEffect>("Effet Radio de MA", kAmRadio); }});
  add({"telephone", IDM_TELEPHONE, {}, false, false, {}, Preroll::HalfSecond, {},
       [](const EffectArgs&) { return make<BandShapeEffect>("Effet Téléphone", kTelephone); }});
  add({"compressor", IDM_COMPRESSOR,
       {stored("StoredValues", "CompressorThreshold", -40, 0), stored("StoredValues", "CompressorRatio", 0, kCompressorRatios - 1),
        stored("StoredValues", "CompressorLimit", 0, 12)},
       false, false, {"LCompressorDlg", DialogProcedure::Compressor}, Preroll::HalfSecond,
       // The preset row sets the threshold here; the dialog takes all three values from kCompressorPresets.
       {{kCompressorPresets[0].name, kCompressorPresets[0].threshold}, {kCompressorPresets[1].name, kCompressorPresets[1].threshold}},
       [](const EffectArgs& a) { return make<CompressorEffect>(a.values[0], a.values[1], a.values[2]); }});
  add({"noisegate", IDM_NOISE_GATE, {stored("StoredValues", "NoiseGateLevel", kGateMinDb, 0)}, false, false, {"LNoiseGateDlg"},
       Preroll::OneSecond, {{"Supprimer Souffle et Bourdonnement", -20}},
       [](const EffectArgs& a) { return make<NoiseGateEffect>(a.values[0]); }});
  const ParamSpec noiseThreshold = stored("StoredValues", "SSNoiseThreshold", 0, 100);
  {
    EffectEntry e{"noisereduction", IDM_NOISE_REDUCTION, {noiseThreshold}, false, false,
                  {"LNoiseReductionDlg", DialogProcedure::NoiseReduction}, Preroll::OneSecond,
                  {{"Appliquer à la Voix", 20}, {"Appliquer à la Musique", 10}},
                  [](const EffectArgs& a) { return make<NoiseReductionEffect>(false, a.values[0]); }};
    // With a noise sample, the profile taken from it (the shared profile); otherwise from the range.
    e.fileKey = "NoiseSample";
    e.makeWithFile = [](const EffectArgs& a) { return make<NoiseReductionEffect>(true, a.values[0]); };
    add(std::move(e));
  }
  // "Appliquer l'Échantillon de Bruit": the stored threshold with the profile of the sample that
  // "Échantillon de Bruit" (or the noise reduction dialog's button) took, without a dialog (the
  // command line gives the sample as NoiseSample=FILE instead).
  add({nullptr, IDM_NOISE_SAMPLE, {noiseThreshold}, false, false, {}, Preroll::OneSecond, {},
       [](const EffectArgs& a) { return make<NoiseReductionEffect>(true, a.values[0]); }});
  add({"vocalreduction", IDM_VOCAL_REDUCTION, {}, false, true, {}, Preroll::OneSecond, {},
       [](const EffectArgs&) { return make<VocalReductionEffect>(); }});
  // Its sensitivity and longest click are asked in its dialog (and stored as before, in Settings).
  constexpr const char* kSensitivityRefusal = "La sensibilité doit être comprise entre 1 et 100. Veuillez réessayer.";
  constexpr const char* kLongestRefusal =
      "La longueur maximale d'un clic doit être comprise entre 1 et 100000 µs. Veuillez réessayer.";
  const ParamSpec sensitivity = stored("Settings", "ClickSensitivity", 1, 100, kSensitivityRefusal, kSensitivityRefusal);
  const ParamSpec longest = stored("Settings", "MaxClickLength", 1, 100000, kLongestRefusal, kLongestRefusal);
  add({"clickrepair", IDM_AUTO_CLICK_REPAIR, {sensitivity, longest}, false, false, {"LClickRepairDlg"},
       Preroll::OneSecond, {},
       [](const EffectArgs& a) { return make<ClickRepairEffect>(a.values[0], a.values[1], ClickRepairMode::Automatic); }});
  // "Clic Manuel/Réparation de Claquement": the click under a selection of at most 1 ms, with fixed
  // settings (the frame checks the selection's length first).
  add({nullptr, IDM_MANUAL_CLICK_REPAIR, {}, false, false, {}, Preroll::OneSecond, {}, [](const EffectArgs&) {
         return make<ClickRepairEffect>(kManualClickSensitivity, kManualClickMicroseconds, ClickRepairMode::Manual);
       }});
}

}  // namespace tv
