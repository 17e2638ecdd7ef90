// The equaliser's curve and what the filter makes of it: the curve file ("equalizer.dat", the
// envelope point format with positions as frequencies, p × 78.125 Hz, and levels as gains, 128 =
// unity), the six curve generators of the dialog's combo box with their registry settings, the
// graph's linear and logarithmic frequency axes, the 2048-bin response and the 2048 coefficients
// of the symmetric 4095-tap filter.
//
// Stored positions always use the filter's linear scale; the logarithmic view changes only how
// the graph draws and maps the mouse, so the file and the filter always agree.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "effects/EnvelopePoints.h"
#include "settings/Settings.h"

namespace tv {

constexpr const char* kEqualizerFile = "equalizer.dat";
constexpr int kEqBins = 2048;
constexpr int kEqUnityLevel = 128;

EnvelopePoints loadEqualizerFile(const std::string& folder);
bool saveEqualizerFile(const std::string& folder, const EnvelopePoints& points);

// ---- curve generators (combo rows 1 … 6; row 0 "Sélectionner les Préréglages" does nothing) ----
enum EqGeneratorRow : int { kEqNoGenerator = 0, kEqBandPass, kEqBandStop, kEqHighPass, kEqLowPass, kEqNotch, kEqBoostCut };
constexpr int kEqGeneratorRows = 7;
constexpr const char* kEqGeneratorHeader = "Sélectionner les Préréglages";

// For one-frequency rows (high-pass, low-pass) `start` is the frequency and `end` is unused.
struct EqGeneratorSettings {
  int32_t start = 0, end = 0, slope = 0, amp = 0;  // Hz, Hz, Hz, percent
  bool operator==(const EqGeneratorSettings&) const = default;
};

struct EqGeneratorInfo {
  const char* label;    // the combo row and the settings dialog's title ("%s %s" with "Réglages")
  const char* section;  // registry section of its settings
  bool twoFrequencies;  // StartFreq/EndFreq rather than Freq
  EqGeneratorSettings defaults;  // as read when absent
  EqGeneratorSettings reset;     // the settings dialog's reset values
};

// Rows 1 … 6; nullptr for any other row.
const EqGeneratorInfo* eqGenerator(int row);
EqGeneratorSettings readEqGeneratorSettings(int row, ISettings& settings);
void writeEqGeneratorSettings(int row, const EqGeneratorSettings& s, ISettings& settings);

// The curve a generator row draws from its settings (clamped as the generators clamp, never
// refused); the flat curve for row 0 or an unknown row.
EnvelopePoints generateEqCurve(int row, const EqGeneratorSettings& settings);
// A frequency (Hz) as a curve position: f / 20000 clamped to 0 … 1, × 255, truncated.
int eqPosition(double hz);
// A percentage as a level: percent / 200 × 256 truncated, 0 for 0 or less, at most 255.
int eqLevel(double percent);

// ---- the graph's frequency axis ----
// Fraction of the axis (0 … 1) where a frequency fraction (f / 20000) is drawn, and back.
double eqAxisFromFrequency(double frequencyFraction, bool linearView);
double eqFrequencyFromAxis(double axisFraction, bool linearView);

// ---- response and filter design ----
using EqResponse = std::array<uint8_t, kEqBins>;
// Bin j stands for j × rate / 4096 Hz; a rate ≤ 0 counts as 44100.
EqResponse eqResponse(const EnvelopePoints& points, int32_t rate);
// h[0] (centre) … h[2047] of the symmetric 4095-tap filter, unity 32768: the cosine sum of the
// response with half weights at both band edges, so that a flat response gives exactly h[0] = 32768
// and every other coefficient 0.
using EqCoefficients = std::array<int32_t, kEqBins>;
EqCoefficients eqCoefficients(const EqResponse& response);

}  // namespace tv
