// Every effect by its short ASCII name: its menu command, the parameters it takes (the registry
// value names of its section, with defaults and accepted ranges), its presets, its dialog template
// and messages, its preroll and how to make it. The effect commands, the dialogs, the batch
// converter and `trelvox-cli effect` all go through this table, and through the one sanitize()
// below, so a value that reaches an effect from the registry or a script is checked exactly as a
// dialog checks it.
#pragma once
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "effects/EnvelopePoints.h"
#include "effects/RangeEffect.h"
#include "settings/Settings.h"

namespace tv {

struct ParamSpec {
  const char* section;
  const char* key;
  int32_t defaultValue;
  int32_t min, max;
  const char* tooHigh;  // the dialog's refusal above max (nullptr: the value is clamped)
  const char* tooLow;   // the dialog's refusal below min (nullptr: the value is clamped)
  // Values stored as decimal text ("0.5"): held here as value × textScale (0: a plain integer).
  int32_t textScale = 0;
};

// A preset value that leaves its parameter as it is.
constexpr int32_t kPresetKeeps = INT32_MIN;

struct PresetRow {
  const char* name;
  int32_t value;                  // the first parameter
  std::vector<int32_t> more = {};  // the following parameters in order (kPresetKeeps: unchanged)
};

enum class Preroll : uint8_t { OneSecond, HalfSecond, None };

// The dialog procedure that runs an effect's dialog template.
enum class DialogProcedure : uint8_t {
  Fields,          // one field per parameter, the presets, the preview button (and the point editor)
  Equalizer,       // the curve editor and its generators
  NoiseReduction,  // the threshold and the noise sample
  Compressor,      // threshold, ratio list and limit
  Distortion,      // the degree as decimal text and the level
};

struct EffectDialog {
  const char* resource = nullptr;  // the dialog template's name; nullptr: applied without asking
  DialogProcedure procedure = DialogProcedure::Fields;
};

struct EffectArgs {
  std::vector<int32_t> values;  // one per ParamSpec, in order
  EnvelopePoints points;        // for effects that take a point list
};

struct EffectEntry {
  const char* cliName;          // the name on the command line; nullptr for the editor's own variants
  int32_t commandId;            // menu command (core/CommandIds.h), 0 when it has none
  std::vector<ParamSpec> params;
  bool takesPoints = false;     // Points="pos:level,…" (envelope.dat in the editor)
  bool needsStereo = false;     // refused with kStereoRequiredText on anything but stereo
  EffectDialog dialog;
  Preroll preroll = Preroll::HalfSecond;
  std::vector<PresetRow> presets;  // after the "Sélection des Préréglages" row
  // Makes the effect from sanitised arguments.
  std::unique_ptr<RangeEffect> (*make)(const EffectArgs& args) = nullptr;
  // The point file the editor keeps the list in (nullptr: "envelope.dat").
  const char* pointFile = nullptr;
  // For a script or the command line that names a preset instead of giving points: fills
  // args.points from the preset values.
  void (*pointsFromPreset)(EffectArgs& args) = nullptr;
  // The key of a file argument on the command line (NoiseSample=FILE), nullptr when none, and how
  // the effect is made when that file was given (after the command line prepared it).
  const char* fileKey = nullptr;
  std::unique_ptr<RangeEffect> (*makeWithFile)(const EffectArgs& args) = nullptr;

  bool hasDialog() const { return dialog.resource != nullptr; }
};

// Every effect the program knows, in the order `trelvox-cli effect --list` shows them.
const std::vector<EffectEntry>& effectCatalog();
// The row named `cliName` on the command line (never one of the editor's own variants).
const EffectEntry* findEffect(const std::string& cliName);
// The row of a menu command, or nullptr.
const EffectEntry* findEffectByCommand(int32_t commandId);

constexpr const char* kStereoRequiredTitle = "Conversion en Stéréo Exigée";
constexpr const char* kStereoRequiredText =
    "Cet effet ne peut être appliqué qu'aux fichiers stéréo. Veuillez convertir le fichier en stéréo dans "
    "Fichier->Convertir les Canaux->Stéréo puis réessayez.";

constexpr const char* kPresetHeader = "Sélection des Préréglages";

// Defaults of every parameter (and the default point list).
EffectArgs defaultArgs(const EffectEntry& entry);
// The dialog's check: the refusal message for the first value out of range, or nothing.
std::optional<std::string> validate(const EffectEntry& entry, const EffectArgs& args);
// Brings every value into its range and the point list into a usable shape: what any value from
// the registry, a batch script or the command line goes through before reaching the effect.
void sanitize(const EffectEntry& entry, EffectArgs& args);
// The remembered values of the effect (absent or empty values give the defaults), sanitised.
EffectArgs readRemembered(const EffectEntry& entry, ISettings& settings);
void writeRemembered(const EffectEntry& entry, const EffectArgs& args, ISettings& settings);

// `args` with preset row `row` (0-based, after the header row) applied.
EffectArgs applyPreset(const EffectEntry& entry, size_t row, EffectArgs args);

// A decimal text value as held for a ParamSpec with textScale (value × scale, rounded); nothing when
// the text is not a finite number or falls outside int32.
std::optional<int32_t> parseScaledText(const std::string& text, int32_t scale);
// A parameter as typed or stored: a whole number (saturated to int32), or decimal text for
// parameters with a textScale (parseScaledText); nothing for anything else.
std::optional<int32_t> parseParamText(const ParamSpec& spec, const std::string& text);
// The text a parameter is stored and shown as ("0.5" for 500 thousandths).
std::string paramText(const ParamSpec& spec, int32_t value);

// The preroll in frames at `rate`.
int32_t prerollFrames(Preroll preroll, int32_t rate);

}  // namespace tv
