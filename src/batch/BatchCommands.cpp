#include "batch/BatchCommands.h"

#include <algorithm>
#include <cstdio>

#include "effects/CompressorEffect.h"
#include "effects/EnvelopePoints.h"
#include "effects/StoredValues.h"

namespace tv {

namespace {

constexpr const char* kSV = "StoredValues";

std::vector<BatchCommandInfo> buildTable() {
  using K = FieldKind;
  using T = BatchType;
  return {
      {T::AutoTrim, "Coupure Automatique", nullptr, {}},
      {T::SilenceAtStart, "Insérer Silence Au Début", nullptr, {{K::Int32, kSV, "SilenceTimes", -1}}, false,
       "Durée du silence (ms) = %d"},
      {T::SilenceAtEnd, "Insérer Silence à la Fin", nullptr, {{K::Int32, kSV, "SilenceTimes", -1}}, false,
       "Durée du silence (ms) = %d"},
      {T::Amplify, "Amplifier", "amplify", {{K::Int16, kSV, "AmplifyGain", 0}}, false, "Gain d'Ampli (%%) = %d"},
      {T::Normalize, "Normaliser", "normalize", {{K::Int16, kSV, "NormalizePeakLevel", 0}}, false,
       "Normalisation du Niveau de Crête (%%) = %d"},
      {T::HighPass, "Filtre Passe-Haut", "highpass", {{K::Int32, kSV, "LowCutFreq", 0}}, false, "Fréquence (Hz) = %d"},
      {T::Equalizer, "Egalisateur", "eq", {}, true, "Cliquez sur Réglages pour visualiser ou modifier."},
      {T::Echo, "Echo", "echo", {{K::Int32, kSV, "EchoTime", 0}, {K::Int16, kSV, "EchoGain", 1}}, false,
       "Durée de l'Echo (ms) = %d, Amplification de l'Echo (%%) = %d"},
      {T::Reverb, "Reverbération", "reverb", {{K::Int32, kSV, "ReverbTime", 1}, {K::Int16, kSV, "ReverbLevel", 0}}, false,
       "Durée de la Réverbération (ms) = %d, Niveau de Réverbération  (%%) = %d"},
      {T::Envelope, "Enveloppe", "envelope", {}, true, "Cliquez sur Réglages pour visualiser ou modifier."},
      {T::AutoGain, "Gestion d'accroissement automatique", "agc", {}},
      {T::NoiseGate, "Réduction du Bruit", "noisegate", {{K::Int8, kSV, "NoiseGateLevel", 0}}, false,
       "Niveau de l'Antiparasite (dB) = %d"},
      {T::SpeedAndPitch, "Modification de Vitesse et de Hauteur Tonale", "speed", {{K::Int16, kSV, "SpSpeedPitch", 0}}, false,
       "Ajustement de la Vitesse/Hauteur Tonale (%%) = %d"},
      {T::Speed, "Modification de Vitesse", "tempo", {{K::Int16, kSV, "ConstPitchSpeed", 0}}, false,
       "Ajustement de la Vitesse (%%) = %d"},
      {T::Pitch, "Modification de Hauteur Tonale", "pitch", {{K::Int16, kSV, "ConstSpeedPitch", 0}}, false,
       "Ajustement de la Hauteur Tonale (%%) = %d"},
      {T::Compressor, "Compresseur de Gamme d'Amplification", "compressor",
       {{K::Int8, kSV, "CompressorThreshold", 0}, {K::UInt8, kSV, "CompressorRatio", 1}, {K::Int8, kSV, "CompressorLimit", 2}},
       false, "Palier (db) = %d, Ratio = %s, Limite (db) = %d"},
      {T::SampleRate, "Convertir le Taux d'Echantillonnage", "rate", {{K::Int32, kSV, "ConvertSampleRate", 0}}, false,
       "Conversion du Taux d'Echantillonnage = %d"},
      {T::Channels, "Convertir le Canal (Mono <-> Stéréo)", "channels", {{K::UInt8, kSV, "ConvertChannel", 0}}, false,
       "Conversion du Canal = %d"},
      {T::StereoPan, "Panorama Stéréo", "pan", {{K::Int32, kSV, "StereoPan", 0}}, false, "Stereo Pan = %d%%"},
      {T::VocalReduction, "Réduire la Piste Vocale", "vocalreduction", {}},
  };
}

size_t fieldSize(FieldKind k) {
  switch (k) {
    case FieldKind::Int32: return 4;
    case FieldKind::Int16: return 2;
    default: return 1;
  }
}

// The values of a record whose data holds the whole layout, in data order.
std::optional<std::vector<int32_t>> dataValues(const BatchCommandInfo& info, const std::vector<uint8_t>& data) {
  if (info.fields.empty() || data.size() < batchDataSize(info)) return std::nullopt;
  std::vector<int32_t> values;
  size_t at = 0;
  for (const BatchField& f : info.fields) {
    const uint8_t* p = data.data() + at;
    switch (f.kind) {
      case FieldKind::Int32:
        values.push_back(static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24));
        break;
      case FieldKind::Int16: values.push_back(static_cast<int16_t>(uint16_t(p[0] | p[1] << 8))); break;
      case FieldKind::Int8: values.push_back(static_cast<int8_t>(p[0])); break;
      case FieldKind::UInt8: values.push_back(p[0]); break;
    }
    at += fieldSize(f.kind);
  }
  return values;
}

// The point list of a record: complete data with at least two points, else nothing.
std::optional<EnvelopePoints> dataPoints(const std::vector<uint8_t>& data) {
  if (data.size() < kPointListBytes) return std::nullopt;
  return parseEnvelopeBytes(std::string(data.begin(), data.begin() + kPointListBytes));
}

bool isRemembered(ISettings& settings, const BatchField& f) {
  return !settings.readUserString(f.section, f.key, "").empty();
}

// The display default of a field: the remembered value, or the batch's own default when none is.
int32_t shownValue(ISettings& settings, const BatchField& f) {
  if (isRemembered(settings, f)) return readStoredInt(settings, f.section, f.key);
  const StoredValue* v = findStoredValue(f.section, f.key);
  return v ? v->batchDefault : 0;
}

std::string quoted(const BatchCommandInfo& info) { return std::string("\"") + info.label + "\""; }

}  // namespace

const std::vector<BatchCommandInfo>& batchCommandTable() {
  static const std::vector<BatchCommandInfo> table = buildTable();
  return table;
}

const BatchCommandInfo* batchCommandInfo(int32_t type) {
  if (type < 0 || type >= kBatchTypeCount) return nullptr;
  return &batchCommandTable()[static_cast<size_t>(type)];
}

size_t batchDataSize(const BatchCommandInfo& info) {
  if (info.pointList) return kPointListBytes;
  size_t n = 0;
  for (const BatchField& f : info.fields) n += fieldSize(f.kind);
  return n;
}

std::optional<ResolvedCommand> resolveBatchCommand(const BatchCommand& command, const RememberedValues& remembered,
                                                   std::string* refusal) {
  const BatchCommandInfo* info = batchCommandInfo(command.type);
  if (!info) return std::nullopt;
  ResolvedCommand r;
  r.info = info;
  const std::optional<std::vector<int32_t>> fromData = dataValues(*info, command.data);
  r.fromData = fromData.has_value();
  auto refuse = [&](const std::string& why) {
    if (refusal) *refusal = "La commande " + quoted(*info) + " ne peut pas être appliquée : " + why;
    return std::nullopt;
  };

  if (!info->effect) {  // the command's own values: auto trim, silence
    if (info->type == BatchType::AutoTrim) {
      r.values = {readStoredInt(remembered.settings, "Settings", "AutoTrimThreshold")};
      // A threshold in dB below the loudest peak; the registry is input like any other.
      r.values[0] = std::clamp(r.values[0], -127, 0);
      return r;
    }
    const BatchField& f = info->fields[0];
    if (fromData) {
      if ((*fromData)[0] < 0) return refuse("une durée de silence négative (" + std::to_string((*fromData)[0]) + " ms).");
      r.values = *fromData;
    } else {
      r.values = {std::max(0, readStoredInt(remembered.settings, f.section, f.key))};
    }
    return r;
  }

  r.effect = findEffect(info->effect);
  if (!r.effect) return refuse("effet inconnu.");
  r.args = readRemembered(*r.effect, remembered.settings);
  if (info->type == BatchType::Compressor) {
    // Without a remembered value the batch runs the compressor at its own defaults (−20, 0, 3).
    for (const BatchField& f : info->fields)
      if (!isRemembered(remembered.settings, f)) r.args.values[static_cast<size_t>(f.param)] = shownValue(remembered.settings, f);
  }
  if (fromData) {
    for (size_t i = 0; i < info->fields.size(); ++i)
      r.args.values[static_cast<size_t>(info->fields[i].param)] = (*fromData)[i];
    if (auto why = validate(*r.effect, r.args)) return refuse(*why);
    const int32_t v = (*fromData)[0];
    if (info->type == BatchType::SampleRate && (v < 1000 || v > 768000))
      return refuse("taux d'échantillonnage de " + std::to_string(v) + " Hz hors des limites (1000 à 768000 Hz).");
    if (info->type == BatchType::Channels && v != 1 && v != 2)
      return refuse("nombre de canaux " + std::to_string(v) + " (1 ou 2 attendu).");
  }
  if (info->pointList) {
    if (std::optional<EnvelopePoints> points = dataPoints(command.data)) {
      r.args.points = *points;
      r.fromData = true;
    } else if (!remembered.pointFolder.empty()) {
      r.args.points = loadPointFile(remembered.pointFolder, r.effect->pointFile ? r.effect->pointFile : "envelope.dat");
    }
  }
  sanitize(*r.effect, r.args);
  r.values.clear();
  for (const BatchField& f : info->fields) r.values.push_back(r.args.values[static_cast<size_t>(f.param)]);
  return r;
}

std::string batchSummary(const BatchCommand& command, ISettings& settings) {
  const BatchCommandInfo* info = batchCommandInfo(command.type);
  if (!info || !info->summary[0]) return "";
  std::vector<int32_t> v;
  if (std::optional<std::vector<int32_t>> d = dataValues(*info, command.data)) {
    v = *d;
  } else {
    for (const BatchField& f : info->fields) v.push_back(shownValue(settings, f));
  }
  char text[256];
  switch (v.size()) {
    case 0: return info->summary;
    case 1: std::snprintf(text, sizeof text, info->summary, v[0]); break;
    case 2: std::snprintf(text, sizeof text, info->summary, v[0], v[1]); break;
    default:
      if (v[1] < 0 || v[1] >= kCompressorRatios) return "";
      std::snprintf(text, sizeof text, info->summary, v[0], compressorRatio(v[1]).label, v[2]);
      break;
  }
  return text;
}

std::vector<uint8_t> batchData(const BatchCommandInfo& info, const std::vector<int32_t>& values) {
  std::vector<uint8_t> d;
  for (size_t i = 0; i < info.fields.size(); ++i) {
    const uint32_t u = static_cast<uint32_t>(i < values.size() ? values[i] : 0);
    for (size_t b = 0; b < fieldSize(info.fields[i].kind); ++b) d.push_back(static_cast<uint8_t>(u >> (8 * b)));
  }
  return d;
}

std::vector<uint8_t> batchPointData(const EnvelopePoints& points) {
  EnvelopePoints p = points;
  normalisePoints(p);
  const std::string bytes = envelopeBytes(p);
  std::vector<uint8_t> d(bytes.begin(), bytes.end());
  d.resize(kPointListBytes, 0);
  return d;
}

std::vector<uint8_t> batchDataFromArgs(const BatchCommandInfo& info, const EffectArgs& args) {
  if (info.pointList) return batchPointData(args.points);
  std::vector<int32_t> values;
  for (const BatchField& f : info.fields)
    values.push_back(f.param >= 0 && static_cast<size_t>(f.param) < args.values.size() ? args.values[static_cast<size_t>(f.param)] : 0);
  return batchData(info, values);
}

BatchSettingsWay batchSettingsWay(const BatchCommandInfo& info) {
  switch (info.type) {
    case BatchType::SilenceAtStart:
    case BatchType::SilenceAtEnd: return BatchSettingsWay::SilenceLength;
    case BatchType::SampleRate: return BatchSettingsWay::RateList;
    case BatchType::Channels: return BatchSettingsWay::ChannelChoice;
    default: break;
  }
  if (!info.effect || (info.fields.empty() && !info.pointList)) return BatchSettingsWay::None;
  const EffectEntry* e = findEffect(info.effect);
  return e && e->dialog.resource ? BatchSettingsWay::EffectDialog : BatchSettingsWay::None;
}

}  // namespace tv
