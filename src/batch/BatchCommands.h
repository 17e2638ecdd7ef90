// The twenty batch command types: list label, the layout of their record data, the effect of the
// catalog (effects/EffectCatalog.h) that runs them, and the summary of the "Réglages" column.
// Values reach a command from its record's data when the data holds the whole layout, otherwise
// from the remembered values of the interactive effect; either way they are checked as the effect's
// dialog checks them before anything runs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "batch/BatchScript.h"
#include "effects/EffectCatalog.h"
#include "settings/Settings.h"

namespace tv {

constexpr int32_t kBatchTypeCount = 20;

enum class BatchType : int32_t {
  AutoTrim = 0,
  SilenceAtStart = 1,
  SilenceAtEnd = 2,
  Amplify = 3,
  Normalize = 4,
  HighPass = 5,
  Equalizer = 6,
  Echo = 7,
  Reverb = 8,
  Envelope = 9,
  AutoGain = 10,
  NoiseGate = 11,
  SpeedAndPitch = 12,
  Speed = 13,
  Pitch = 14,
  Compressor = 15,
  SampleRate = 16,
  Channels = 17,
  StereoPan = 18,
  VocalReduction = 19,
};

enum class FieldKind : uint8_t { Int32, Int16, Int8, UInt8 };

// One value of a record's data, in data order.
struct BatchField {
  FieldKind kind;
  const char* section;  // where the remembered value lives
  const char* key;
  int param;            // index of the effect's parameter it sets (-1: none, the command's own)
};

struct BatchCommandInfo {
  BatchType type;
  const char* label;          // the list's "Commande" column
  const char* effect;         // the catalog row's command-line name, nullptr for the non-effects
  std::vector<BatchField> fields;
  bool pointList = false;     // data is a 129-byte point list (count byte, 64 pairs)
  const char* summary = "";   // printf format of the "Réglages" column ("" for none)
};

constexpr size_t kPointListBytes = 129;

// The row of `type`, or nullptr for a type outside 0 … 19 (such records are kept, never shown nor run).
const BatchCommandInfo* batchCommandInfo(int32_t type);
const std::vector<BatchCommandInfo>& batchCommandTable();
// Bytes of the complete data layout.
size_t batchDataSize(const BatchCommandInfo& info);

// Where the remembered values are found: the settings store and the folder of the point files
// ("equalizer.dat", "envelope.dat"; empty: the effects' default curves).
struct RememberedValues {
  ISettings& settings;
  std::string pointFolder;
};

// A command ready to run: the values in data order (the command's own for the non-effects) and,
// for the effects, the catalog row with its sanitised arguments.
struct ResolvedCommand {
  const BatchCommandInfo* info = nullptr;
  std::vector<int32_t> values;
  const EffectEntry* effect = nullptr;
  EffectArgs args;
  bool fromData = false;
};

// Fills `out` for a runnable record. Nothing (and `*refusal` set, naming the command) when its
// values are refused as its dialog refuses them, or cannot be brought into a meaningful range
// (a negative silence, a rate outside 1000 … 768000 Hz, a channel count other than 1 or 2).
// Not for types outside 0 … 19.
std::optional<ResolvedCommand> resolveBatchCommand(const BatchCommand& command, const RememberedValues& remembered,
                                                   std::string* refusal);

// The "Réglages" column: the record's values, else the remembered ones, else the display defaults.
std::string batchSummary(const BatchCommand& command, ISettings& settings);

// Record data holding `values` in the layout of `type` (the dialogs' "batch mode" and the CLI's
// `--new`); values outside their field's width are cut to it as the field stores them.
std::vector<uint8_t> batchData(const BatchCommandInfo& info, const std::vector<int32_t>& values);
// A point list in its fixed 129 bytes (count byte, the pairs, zeros after them).
std::vector<uint8_t> batchPointData(const EnvelopePoints& points);
// The record data of a command whose settings dialog accepted `args` (the effect's parameters,
// or its point list), in the command's layout.
std::vector<uint8_t> batchDataFromArgs(const BatchCommandInfo& info, const EffectArgs& args);

// How the wizard's Settings edits a command: the effect's own dialog, the list of rates, the
// silence length, the channel choice; None for the commands without settings (0, 10, 19).
enum class BatchSettingsWay { None, EffectDialog, RateList, SilenceLength, ChannelChoice };
BatchSettingsWay batchSettingsWay(const BatchCommandInfo& info);

}  // namespace tv
