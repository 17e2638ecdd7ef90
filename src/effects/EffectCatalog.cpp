/*
 * Holds the table of command-line and menu effects. Each entry pairs a name and command id with
 * its parameter specs, flags, dialog, preroll, presets, and a factory that turns arguments into a
 * RangeEffect. Parameter defaults come from the stored-value table. Remembered values travel
 * through settings as text, are parsed back, and are always clamped by sanitize. The table is
 * built on the first call to effectCatalog and never changes afterwards, so the entry pointers the
 * lookups return stay valid.
 */
#include "effects/EffectCatalog.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/CommandIds.h"
#include "effects/AmplifyEffect.h"
#include "effects/AutoGainEffect.h"
#include "effects/CrossFadeEffect.h"
#include "effects/DcOffsetEffect.h"
#include "effects/EnvelopeEffect.h"
#include "effects/FilterCatalog.h"
#include "effects/ModulatedDelay.h"
#include "effects/RecursiveDelay.h"
#include "effects/ReverseEffect.h"
#include "effects/SpeedPitchEffects.h"
#include "effects/StereoPanEffect.h"
#include "effects/StoredValues.h"

namespace tv {

namespace {

template <class T, class... A>
std::unique_ptr<RangeEffect> make(A&&... a) {
  return std::make_unique<T>(std::forward<A>(a)...);
}

// A parameter remembered under its table default.
ParamSpec stored(const char* section, const char* key, int32_t min, int32_t max, const char* tooHigh = nullptr,
                 const char* tooLow = nullptr) {
  const StoredValue* v = findStoredValue(section, key);
  // A key missing from the stored-value table defaults to 0.
  return {section, key, v ? v->defaultValue : 0, min, max, tooHigh, tooLow};
}

// A parameter refused with one message on either side of its range.
ParamSpec bounded(const char* section, const char* key, int32_t min, int32_t max, const char* message) {
  return stored(section, key, min, max, message, message);
}

// A frequency remembered as decimal text, held in thousandths.
ParamSpec millihertz(const char* section, const char* key, int32_t maxHz, const char* message) {
  const StoredValue* v = findStoredValue(section, key);
  // A text default of 0.5 becomes 500; a missing entry or missing text gives 0.
  const double def = v && v->textDefault ? std::strtod(v->textDefault, nullptr) : 0.0;
  // min is 0 and max is maxHz × 1000, so the flanger's 5 Hz limit becomes 5000.
  ParamSpec p{section, key, static_cast<int32_t>(std::lround(def * 1000)), 0, maxHz * 1000, message, message};
  // A non-zero textScale sends reading and writing through decimal text.
  p.textScale = 1000;
  return p;
}

// The inverse of millihertz: 500 gives 0.5 Hz.
double hz(int32_t thousandths) { return thousandths / 1000.0; }

constexpr const char* kModGainMessage = "Le taux d'accroissement doit être compris entre 0 et 100.";

std::vector<EffectEntry> buildCatalog() {
  std::vector<EffectEntry> t;
  // Entries keep this push order, and both lookups return the first match. Amplify has a message
  // only above its maximum, so a value below kMinPercent passes validate and is clamped by
  // sanitize.
  auto add = [&](EffectEntry e) { t.push_back(std::move(e)); };

  // ---- amplitude and envelope effects ----
  add({"amplify", IDM_AMPLIFY,
       {stored("StoredValues", "AmplifyGain", AmplifyEffect::kMinPercent, AmplifyEffect::kMaxPercent,
               "L'amplification doit être inférieure à 400%. Veuillez réessayer.")},
       false, false, {"LAmplifyDlg"}, Preroll::OneSecond,
       {{"Réduire au Quart", 25}, {"Réduire de Moitié", 50}, {"Doubler le Volume", 200}, {"Tripler le Volume", 300}},
       [](const EffectArgs& a) { return make<AmplifyEffect>(a.values[0]); }});
  // Normalize, like amplify, refuses only values over its maximum; values below 0 are clamped
  // silently.
  add({"normalize", IDM_NORMALIZE,
       {stored("StoredValues", "NormalizePeakLevel", 0, 100,
               "Le Niveau de Crête Normalisé doit être inférieur à 100%. Veuillez réessayer.")},
       false, false, {"LNormalizeDlg"}, Preroll::HalfSecond,
       {{"Niveau Sonore Très Faible", 20}, {"Faible Niveau Sonore", 40}, {"Niveau Sonore Normal", 75},
        {"Niveau Sonore Maximal", 100}},
       [](const EffectArgs& a) { return make<NormalizeEffect>(a.values[0]); }});
  // Only this entry takes points: its args start from the default envelope, and sanitize keeps at
  // least two points.
  add({"envelope", IDM_ENVELOPE, {}, true, false, {"LEnvelopeDlg"}, Preroll::HalfSecond, {},
       [](const EffectArgs& a) { return make<EnvelopeEffect>(EnvelopeKind::Envelope, a.points); }});
  // The fixed fades ignore their arguments and build from the fixed point lists.
  add({"fadein", IDM_FADE_IN, {}, false, false, {}, Preroll::OneSecond, {},
       [](const EffectArgs&) { return make<EnvelopeEffect>(EnvelopeKind::FadeIn, fadeInPoints()); }});
  add({"fadeout", IDM_FADE_OUT, {}, false, false, {}, Preroll::HalfSecond, {},
       [](const EffectArgs&) { return make<EnvelopeEffect>(EnvelopeKind::FadeOut, fadeOutPoints()); }});
  add({"fadeoutcut", IDM_FADE_OUT_CUT, {}, false, false, {}, Preroll::HalfSecond, {},
       [](const EffectArgs&) { return make<EnvelopeEffect>(EnvelopeKind::FadeOutAndCut, fadeOutPoints()); }});
  // These three times have no messages, so validate never refuses them; sanitize clamps them, and
  // the constructor clamps them again.
  add({"crossfade", IDM_CROSS_FADE,
       {stored("CrossFade", "FadeInTimeMS", 0, CrossFadeEffect::kMaxMs), stored("CrossFade", "FadeOutTimeMS", 0, CrossFadeEffect::kMaxMs),
        stored("CrossFade", "GapTimeMS", 0, CrossFadeEffect::kMaxMs)},
       false, false, {"LCrossFadeDlg"}, Preroll::OneSecond, {},
       [](const EffectArgs& a) { return make<CrossFadeEffect>(a.values[0], a.values[1], a.values[2]); }});
  add({"reverse", IDM_REVERSE, {}, false, false, {}, Preroll::HalfSecond, {}, [](const EffectArgs&) { return make<ReverseEffect>(); }});
  add({"dcoffset", IDM_DC_OFFSET, {}, false, false, {}, Preroll::HalfSecond, {}, [](const EffectArgs&) { return make<DcOffsetEffect>(); }});
  // Pan is the only entry in this function with the second flag set.
  add({"pan", IDM_STEREO_PAN, {stored("StoredValues", "StereoPan", 0, 100)}, false, true, {"LStereoPanDlg"}, Preroll::HalfSecond, {},
       [](const EffectArgs& a) { return make<StereoPanEffect>(a.values[0]); }});
  // Preroll::None gives zero preroll frames.
  add({"agc", IDM_AUTO_GAIN, {}, false, false, {}, Preroll::None, {}, [](const EffectArgs&) { return make<AutoGainEffect>(); }});

  // ---- frequency shaping and dynamics (FilterCatalog.cpp) ----
  addFilterEffects(t);

  // ---- delay and modulation effects (parameters in the order the dialogs check them) ----
  add({"echo", IDM_ECHO,
       {bounded("StoredValues", "EchoTime", 10, 3000,
                "La durée de l'écho doit être comprise entre 10 et 3000ms. Veuillez réessayer."),
        bounded("StoredValues", "EchoGain", 0, 99, "L'Amplification de l'Echo doit être inférieur à 100%. Veuillez réessayer.")},
       false, false, {"LEchoDlg"}, Preroll::HalfSecond,
       {{"Séjour", 50, {10}}, {"Cave", 400, {40}}, {"Grand Canyon", 750, {75}}},
       [](const EffectArgs& a) { return make<EchoEffect>(a.values[0], a.values[1]); }});
  // The preset Séjour sets ReverbLevel 25 and ReverbTime 50. The factory passes ReverbTime first
  // and ReverbLevel second.
  add({"reverb", IDM_REVERB,
       {bounded("StoredValues", "ReverbLevel", 0, 100, "Le niveau de réverbération doit être inférieur à 100. Veuillez réessayer."),
        bounded("StoredValues", "ReverbTime", 50, 1000,
                "La durée de réverbération doit être comprise entre 50 et 1000. Veuillez réessayer.")},
       false, false, {"LReverbDlg"}, Preroll::OneSecond,
       {{"Séjour", 25, {50}}, {"Salle de Bain", 50, {250}}, {"Auditorium", 75, {500}}, {"Hangar", 100, {1000}}},
       [](const EffectArgs& a) { return make<ReverbEffect>(a.values[1], a.values[0]); }});
  // The preset Fort sets Time to 3 ms and Gain to 100.
  add({"phaser", IDM_PHASER,
       {bounded("Phaser", "Time", 0, 10, "Le Délai doit être compris entre 0 et 10 millisecondes"),
        bounded("Phaser", "Gain", 0, 100, kModGainMessage)},
       false, false, {"LPhaserDlg"}, Preroll::HalfSecond, {{"Fort", 3, {100}}, {"Moyen", 5, {50}}, {"Faible", 7, {50}}},
       [](const EffectArgs& a) { return make<PhaserEffect>(a.values[0], a.values[1]); }});
  // Mod is held in thousandths, so the preset {500, 70, 100} after a Time of 5 sets 0.5 Hz, depth
  // 70 and gain 100. The factory passes Time, Depth, Gain, then Mod in hertz.
  add({"flanger", IDM_FLANGER,
       {bounded("Flanger", "Time", 0, 10, "Le Délai doit être compris entre 0 et 10 millisecondes"),
        millihertz("Flanger", "Mod", 5, "La modulation (du délai) doit être comprise entre 0 et 5Hz."),
        bounded("Flanger", "Depth", 0, 100, "Le taux de profondeur doit être compris entre 0 et 100."),
        bounded("Flanger", "Gain", 0, 100, kModGainMessage)},
       false, false, {"LFlangerDlg"}, Preroll::HalfSecond,
       {{"Fort", 5, {500, 70, 100}}, {"Moyen", 5, {500, 70, 90}}, {"Faible", 5, {500, 70, 50}}},
       [](const EffectArgs& a) { return make<FlangerEffect>(a.values[0], a.values[2], a.values[3], hz(a.values[1])); }});
  // kPresetKeeps leaves Mod as it was, so these presets change only Time, Depth and Gain.
  add({"chorus", IDM_CHORUS,
       {bounded("Chorus", "Time", 10, 100, "Le Délai doit être compris entre 10 et 100 millisecondes"),
        millihertz("Chorus", "Mod", 2, "La modulation (du délai) doit être comprise entre 0 et 2Hz."),
        bounded("Chorus", "Depth", 0, 30, "Le taux de profondeur doit être compris entre 0 et 30."),
        bounded("Chorus", "Gain", 0, 100, kModGainMessage)},
       false, false, {"LChorusDlg"}, Preroll::HalfSecond,
       {{"Fort - Délai Court", 40, {kPresetKeeps, 5, 80}}, {"Fort - Délai Long", 65, {kPresetKeeps, 5, 80}},
        {"Faible - Délai Court", 40, {kPresetKeeps, 5, 50}}, {"Faible - Délai Long", 65, {kPresetKeeps, 5, 50}}},
       [](const EffectArgs& a) { return make<ChorusEffect>(a.values[0], a.values[2], a.values[3], hz(a.values[1])); }});

  // ---- speed, pitch, rate and channels ----
  add({"speed", IDM_SPEED_AND_PITCH, {bounded("StoredValues", "SpSpeedPitch", 1, 300, kSpeedTooHigh)}, false, false, {"LSpeedDlg"},
       Preroll::HalfSecond, {}, [](const EffectArgs& a) { return make<SpeedPitchEffect>(SpeedMode::SpeedAndPitch, a.values[0]); }});
  // Speed and pitch use the same 1 … 300 range and the same message.
  add({"tempo", IDM_SPEED, {bounded("StoredValues", "ConstPitchSpeed", 1, 300, kSpeedTooHigh)}, false, false, {"LSpeedDlg"},
       Preroll::HalfSecond, {}, [](const EffectArgs& a) { return make<SpeedPitchEffect>(SpeedMode::Speed, a.values[0]); }});
  add({"pitch", IDM_PITCH, {bounded("StoredValues", "ConstSpeedPitch", 1, 300, kSpeedTooHigh)}, false, false, {"LSpeedDlg"},
       Preroll::HalfSecond, {}, [](const EffectArgs& a) { return make<SpeedPitchEffect>(SpeedMode::Pitch, a.values[0]); }});
  // Whole-file conversions: the editor reaches them through "Fichier->Convertir …", not as effects.
  add({"rate", 0, {stored("StoredValues", "ConvertSampleRate", 1000, 768000)}, false, false, {}, Preroll::None, {},
       [](const EffectArgs& a) { return make<FormatEffect>(a.values[0], 0); }});
  // Both conversions have command id 0, which findEffectByCommand refuses, so only their cliName
  // finds them.
  add({"channels", 0, {stored("StoredValues", "ConvertChannel", 1, 2)}, false, false, {}, Preroll::None, {},
       [](const EffectArgs& a) { return make<FormatEffect>(0, a.values[0]); }});
  return t;
}

}  // namespace

const std::vector<EffectEntry>& effectCatalog() {
  // The table is built once, on the first call, as a function-local static.
  static const std::vector<EffectEntry> table = buildCatalog();
  return table;
}

const EffectEntry* findEffect(const std::string& cliName) {
  // Entries without a cliName are skipped, and the whole string must match.
  for (const EffectEntry& e : effectCatalog())
    if (e.cliName && cliName == e.cliName) return &e;
  return nullptr;
}

const EffectEntry* findEffectByCommand(int32_t commandId) {
  // 0 is refused up front because the conversion entries carry it.
  if (commandId == 0) return nullptr;
  for (const EffectEntry& e : effectCatalog())
    if (e.commandId == commandId) return &e;
  return nullptr;
}

EffectArgs defaultArgs(const EffectEntry& entry) {
  EffectArgs a;
  // Values follow the order of params, one per spec.
  for (const ParamSpec& p : entry.params) a.values.push_back(p.defaultValue);
  if (entry.takesPoints) a.points = defaultEnvelope();
  return a;
}

std::optional<std::string> validate(const EffectEntry& entry, const EffectArgs& args) {
  // Checks values in params order and reports only the first refusal. A bound without a message is
  // not refused here, and values missing or beyond params.size() are not checked.
  for (size_t i = 0; i < entry.params.size() && i < args.values.size(); ++i) {
    const ParamSpec& p = entry.params[i];
    if (args.values[i] > p.max && p.tooHigh) return std::string(p.tooHigh);
    if (args.values[i] < p.min && p.tooLow) return std::string(p.tooLow);
  }
  return std::nullopt;
}

void sanitize(const EffectEntry& entry, EffectArgs& args) {
  // Missing values become 0 before clamping and extra ones are dropped, so factories can index
  // values[i] for every param.
  args.values.resize(entry.params.size());
  for (size_t i = 0; i < entry.params.size(); ++i)
    args.values[i] = std::clamp(args.values[i], entry.params[i].min, entry.params[i].max);
  if (entry.takesPoints) {
    normalisePoints(args.points);
    // If fewer than two points remain after normalising, the default envelope replaces them.
    if (args.points.size() < 2) args.points = defaultEnvelope();
  }
}

EffectArgs readRemembered(const EffectEntry& entry, ISettings& settings) {
  EffectArgs a = defaultArgs(entry);
  for (size_t i = 0; i < entry.params.size(); ++i) {
    const ParamSpec& p = entry.params[i];
    // Integer keys are read as ints, with the table default as fallback.
    if (p.textScale == 0) {
      a.values[i] = settings.readUserInt(p.section, p.key, p.defaultValue);
    } else {  // text such as "0.5"; unreadable text ("nan", "abc") gives the default
      a.values[i] = parseParamText(p, settings.readUserString(p.section, p.key, "")).value_or(p.defaultValue);
    }
  }
  // Whatever was stored, the result is clamped to each spec's range.
  sanitize(entry, a);
  return a;
}

void writeRemembered(const EffectEntry& entry, const EffectArgs& args, ISettings& settings) {
  // Every value is written as text, integers included.
  for (size_t i = 0; i < entry.params.size() && i < args.values.size(); ++i)
    settings.writeUserString(entry.params[i].section, entry.params[i].key, paramText(entry.params[i], args.values[i]));
}

EffectArgs applyPreset(const EffectEntry& entry, size_t row, EffectArgs args) {
  // A row out of range, or an entry without parameters, returns args unchanged.
  if (row >= entry.presets.size() || entry.params.empty()) return args;
  args.values.resize(entry.params.size());
  const PresetRow& p = entry.presets[row];
  args.values[0] = p.value;
  // Extra preset values beyond the parameter count are ignored.
  for (size_t i = 0; i < p.more.size() && i + 1 < args.values.size(); ++i)
    if (p.more[i] != kPresetKeeps) args.values[i + 1] = p.more[i];
  return args;
}

std::optional<int32_t> parseParamText(const ParamSpec& spec, const std::string& text) {
  // Empty text counts as not given, so the caller's default applies.
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  if (spec.textScale == 0) {
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Any trailing character refuses the text, as in 12abc; an out-of-range integer such as
    // 99999999999 is clamped to INT32_MAX.
    if (*end != '\0') return std::nullopt;
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
  }
  return parseScaledText(text, spec.textScale);
}

std::optional<int32_t> parseScaledText(const std::string& text, int32_t scale) {
  // A scale of zero or below is refused.
  if (text.empty() || scale <= 0) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // Trailing text, infinities and NaN are refused.
  if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
  const double scaled = std::round(v * scale);
  // Unlike the integer path, a scaled value beyond int32 (3e6 at scale 1000) is refused rather
  // than clamped.
  if (!(scaled >= INT32_MIN && scaled <= INT32_MAX)) return std::nullopt;
  return static_cast<int32_t>(scaled);
}

std::string paramText(const ParamSpec& spec, int32_t value) {
  if (spec.textScale == 0) return std::to_string(value);
  char text[32];
  // %.6g writes 500 at scale 1000 as 0.5, and the catalog's scaled values (at most 5000) print
  // exactly.
  std::snprintf(text, sizeof text, "%.6g", static_cast<double>(value) / spec.textScale);
  return text;
}

int32_t prerollFrames(Preroll preroll, int32_t rate) {
  switch (preroll) {
    // OneSecond gives rate frames and HalfSecond rate / 2, for example 22050 at 44100 Hz.
    case Preroll::OneSecond: return rate;
    case Preroll::HalfSecond: return rate / 2;
    case Preroll::None: return 0;
  }
  // Reached only with a value outside the enum.
  return 0;
}

}  // namespace tv
