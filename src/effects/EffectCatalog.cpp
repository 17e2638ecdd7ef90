#include "effects/EffectCatalog.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "effects/AmplifyEffect.h"
#include "effects/AutoGainEffect.h"
#include "effects/CrossFadeEffect.h"
#include "effects/DcOffsetEffect.h"
#include "effects/EnvelopeEffect.h"
#include "effects/FilterCatalog.h"
#include "effects/ReverseEffect.h"
#include "effects/StereoPanEffect.h"
#include "effects/StoredValues.h"

namespace tv {

namespace {

constexpr int32_t kAny = INT32_MAX;

template <class T, class... A>
std::unique_ptr<RangeEffect> make(A&&... a) {
  return std::make_unique<T>(std::forward<A>(a)...);
}

// A parameter remembered under its table default.
ParamSpec stored(const char* section, const char* key, int32_t min, int32_t max, const char* tooHigh = nullptr,
                 const char* tooLow = nullptr) {
  const StoredValue* v = findStoredValue(section, key);
  return {section, key, v ? v->defaultValue : 0, min, max, tooHigh, tooLow};
}

// Parameters of effects still to come: names and defaults are fixed, ranges are theirs to set.
ParamSpec later(const char* section, const char* key, int32_t def = 0) { return {section, key, def, -kAny, kAny, nullptr, nullptr}; }
ParamSpec laterStored(const char* section, const char* key) { return stored(section, key, -kAny, kAny); }

std::vector<EffectEntry> buildCatalog() {
  std::vector<EffectEntry> t;
  auto add = [&](EffectEntry e) { t.push_back(std::move(e)); };

  // ---- amplitude and envelope effects ----
  add({"amplify", 4001,
       {stored("StoredValues", "AmplifyGain", AmplifyEffect::kMinPercent, AmplifyEffect::kMaxPercent,
               "L'amplification doit être inférieure à 400%. Veuillez réessayer.")},
       false, false, true, Preroll::OneSecond,
       {{"Réduire au Quart", 25}, {"Réduire de Moitié", 50}, {"Doubler le Volume", 200}, {"Tripler le Volume", 300}},
       [](const EffectArgs& a) { return make<AmplifyEffect>(a.values[0]); }});
  add({"normalize", 4002,
       {stored("StoredValues", "NormalizePeakLevel", 0, 100,
               "Le Niveau de Crête Normalisé doit être inférieur à 100%. Veuillez réessayer.")},
       false, false, true, Preroll::HalfSecond,
       {{"Niveau Sonore Très Faible", 20}, {"Faible Niveau Sonore", 40}, {"Niveau Sonore Normal", 75},
        {"Niveau Sonore Maximal", 100}},
       [](const EffectArgs& a) { return make<NormalizeEffect>(a.values[0]); }});
  add({"envelope", 4008, {}, true, false, true, Preroll::HalfSecond, {},
       [](const EffectArgs& a) { return make<EnvelopeEffect>(EnvelopeKind::Envelope, a.points); }});
  add({"fadein", 4006, {}, false, false, false, Preroll::OneSecond, {},
       [](const EffectArgs&) { return make<EnvelopeEffect>(EnvelopeKind::FadeIn, fadeInPoints()); }});
  add({"fadeout", 4007, {}, false, false, false, Preroll::HalfSecond, {},
       [](const EffectArgs&) { return make<EnvelopeEffect>(EnvelopeKind::FadeOut, fadeOutPoints()); }});
  add({"fadeoutcut", 0, {}, false, false, false, Preroll::HalfSecond, {},
       [](const EffectArgs&) { return make<EnvelopeEffect>(EnvelopeKind::FadeOutAndCut, fadeOutPoints()); }});
  add({"crossfade", 4021,
       {stored("CrossFade", "FadeInTimeMS", 0, CrossFadeEffect::kMaxMs), stored("CrossFade", "FadeOutTimeMS", 0, CrossFadeEffect::kMaxMs),
        stored("CrossFade", "GapTimeMS", 0, CrossFadeEffect::kMaxMs)},
       false, false, true, Preroll::OneSecond, {},
       [](const EffectArgs& a) { return make<CrossFadeEffect>(a.values[0], a.values[1], a.values[2]); }});
  add({"reverse", 4018, {}, false, false, false, Preroll::HalfSecond, {}, [](const EffectArgs&) { return make<ReverseEffect>(); }});
  add({"dcoffset", 4017, {}, false, false, false, Preroll::HalfSecond, {}, [](const EffectArgs&) { return make<DcOffsetEffect>(); }});
  add({"pan", 0, {stored("StoredValues", "StereoPan", 0, 100)}, false, true, true, Preroll::HalfSecond, {},
       [](const EffectArgs& a) { return make<StereoPanEffect>(a.values[0]); }});
  add({"agc", 4009, {}, false, false, false, Preroll::None, {}, [](const EffectArgs&) { return make<AutoGainEffect>(); }});

  // ---- effects of the other families: names and keys fixed, not in this build yet ----
  auto soon = [&](const char* name, int32_t id, std::vector<ParamSpec> params, bool points = false) {
    EffectEntry e;
    e.cliName = name;
    e.commandId = id;
    e.params = std::move(params);
    e.takesPoints = points;
    add(std::move(e));
  };
  soon("eq", 4003, {laterStored("StoredValues", "EQPreset")}, true);
  soon("highpass", 4011, {laterStored("StoredValues", "LowCutFreq")});
  soon("lowpass1", 0, {later("StoredValues", "Freq")});
  soon("highpass1", 0, {later("StoredValues", "Freq")});
  soon("distortion", 4026, {laterStored("Distortion", "Level"), later("Distortion", "Degree")});
  soon("amradio", 0, {});
  soon("telephone", 0, {});
  soon("compressor", 4012, {laterStored("StoredValues", "CompressorThreshold"), laterStored("StoredValues", "CompressorRatio"),
                            laterStored("StoredValues", "CompressorLimit")});
  soon("noisegate", 0, {laterStored("StoredValues", "NoiseGateLevel")});
  soon("noisereduction", 4010, {laterStored("StoredValues", "SSNoiseThreshold")});
  soon("vocalreduction", 0, {});
  soon("clickrepair", 7009, {laterStored("Settings", "ClickSensitivity"), laterStored("Settings", "MaxClickLength")});
  soon("echo", 4004, {laterStored("StoredValues", "EchoTime"), laterStored("StoredValues", "EchoGain")});
  soon("reverb", 4005, {laterStored("StoredValues", "ReverbTime"), laterStored("StoredValues", "ReverbLevel")});
  soon("phaser", 4024, {laterStored("Phaser", "Time"), laterStored("Phaser", "Gain")});
  soon("flanger", 4023, {laterStored("Flanger", "Time"), laterStored("Flanger", "Depth"), laterStored("Flanger", "Gain"),
                         later("Flanger", "Mod")});
  soon("chorus", 4022, {laterStored("Chorus", "Time"), laterStored("Chorus", "Depth"), laterStored("Chorus", "Gain"),
                        later("Chorus", "Mod")});
  addFilterEffects(t);
  soon("speed", 4014, {laterStored("StoredValues", "SpSpeedPitch")});
  soon("tempo", 4015, {laterStored("StoredValues", "ConstPitchSpeed")});
  soon("pitch", 4016, {laterStored("StoredValues", "ConstSpeedPitch")});
  soon("rate", 0, {laterStored("StoredValues", "ConvertSampleRate")});
  soon("channels", 0, {laterStored("StoredValues", "ConvertChannel")});
  return t;
}

}  // namespace

const std::vector<EffectEntry>& effectCatalog() {
  static const std::vector<EffectEntry> table = buildCatalog();
  return table;
}

const EffectEntry* findEffect(const std::string& cliName) {
  for (const EffectEntry& e : effectCatalog())
    if (cliName == e.cliName) return &e;
  return nullptr;
}

const EffectEntry* findEffectByCommand(int32_t commandId) {
  if (commandId == 0) return nullptr;
  for (const EffectEntry& e : effectCatalog())
    if (e.commandId == commandId && e.make) return &e;
  return nullptr;
}

EffectArgs defaultArgs(const EffectEntry& entry) {
  EffectArgs a;
  for (const ParamSpec& p : entry.params) a.values.push_back(p.defaultValue);
  if (entry.takesPoints) a.points = defaultEnvelope();
  return a;
}

std::optional<std::string> validate(const EffectEntry& entry, const EffectArgs& args) {
  for (size_t i = 0; i < entry.params.size() && i < args.values.size(); ++i) {
    const ParamSpec& p = entry.params[i];
    if (args.values[i] > p.max && p.tooHigh) return std::string(p.tooHigh);
    if (args.values[i] < p.min && p.tooLow) return std::string(p.tooLow);
  }
  return std::nullopt;
}

void sanitize(const EffectEntry& entry, EffectArgs& args) {
  args.values.resize(entry.params.size());
  for (size_t i = 0; i < entry.params.size(); ++i)
    args.values[i] = std::clamp(args.values[i], entry.params[i].min, entry.params[i].max);
  if (entry.takesPoints) {
    normalisePoints(args.points);
    if (args.points.size() < 2) args.points = defaultEnvelope();
  }
}

EffectArgs readRemembered(const EffectEntry& entry, ISettings& settings) {
  EffectArgs a = defaultArgs(entry);
  for (size_t i = 0; i < entry.params.size(); ++i) {
    const ParamSpec& p = entry.params[i];
    if (p.textScale > 0) {
      const auto v = parseScaledText(settings.readUserString(p.section, p.key, ""), p.textScale);
      a.values[i] = v ? *v : p.defaultValue;
    } else {
      a.values[i] = settings.readUserInt(p.section, p.key, p.defaultValue);
    }
  }
  sanitize(entry, a);
  return a;
}

void writeRemembered(const EffectEntry& entry, const EffectArgs& args, ISettings& settings) {
  for (size_t i = 0; i < entry.params.size() && i < args.values.size(); ++i) {
    const ParamSpec& p = entry.params[i];
    if (p.textScale > 0) {
      char text[32];
      std::snprintf(text, sizeof text, "%g", static_cast<double>(args.values[i]) / p.textScale);
      settings.writeUserString(p.section, p.key, text);
    } else {
      settings.writeUserInt(p.section, p.key, args.values[i]);
    }
  }
}

std::optional<int32_t> parseScaledText(const std::string& text, int32_t scale) {
  if (text.empty() || scale <= 0) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return std::nullopt;
  const double scaled = std::round(v * scale);
  if (!(scaled >= INT32_MIN && scaled <= INT32_MAX)) return std::nullopt;
  return static_cast<int32_t>(scaled);
}

int32_t prerollFrames(Preroll preroll, int32_t rate) {
  switch (preroll) {
    case Preroll::OneSecond: return rate;
    case Preroll::HalfSecond: return rate / 2;
    case Preroll::None: return 0;
  }
  return 0;
}

}  // namespace tv
