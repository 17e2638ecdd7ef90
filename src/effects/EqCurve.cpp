/*
 * Builds equaliser curves and turns them into filter coefficients. A table maps combo rows to
 * labels, registry sections and default settings, read and written through ISettings as
 * StartFreq/EndFreq or Freq by row. generateEqCurve clamps the settings and emits four- or
 * six-point curves through eqPosition and eqLevel. eqResponse spreads a point list over 2048 bins
 * by linear interpolation at the given sample rate, and eqCoefficients takes the cosine sum of
 * those bins to give the filter's half-taps.
 */
#include "effects/EqCurve.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tv {

EnvelopePoints loadEqualizerFile(const std::string& folder) { return loadPointFile(folder, kEqualizerFile); }

bool saveEqualizerFile(const std::string& folder, const EnvelopePoints& points) {
  return savePointFile(folder, kEqualizerFile, points);
}

namespace {

constexpr double kLogScale = 2.77258872;  // ln 16
constexpr double kLogInverse = 0.3606737605136040581;  // 1 / ln 16

// Indexed by EqGeneratorRow; row 0 is the header with no section, and each other row gives label,
// section, frequency count, the defaults read when a key is absent and the reset values.
const EqGeneratorInfo kGenerators[kEqGeneratorRows] = {
    {kEqGeneratorHeader, "", false, {}, {}},
    {"Bande Passante", "BandPass", true, {8000, 12000, 1000, 1000}, {8000, 12000, 1000, 50}},
    {"Coupe Bande", "BandStop", true, {8000, 12000, 1000, 1000}, {8000, 12000, 1000, 50}},
    {"Passe Haut", "HighPass", false, {4000, 0, 1000, 50}, {4000, 0, 1000, 50}},
    {"Passe Bas", "LowPass", false, {4000, 0, 1000, 50}, {4000, 0, 1000, 50}},
    {"Crevasse", "Notch", true, {8000, 12000, 0, 1000}, {9750, 10250, 0, 150}},
    {"Suralimentation/Arrêt", "Boost/Cut", true, {8000, 12000, 1000, 1000}, {8000, 12000, 1000, 50}},
};

}  // namespace

const EqGeneratorInfo* eqGenerator(int row) { return row >= 1 && row < kEqGeneratorRows ? &kGenerators[row] : nullptr; }

EqGeneratorSettings readEqGeneratorSettings(int row, ISettings& settings) {
  const EqGeneratorInfo* g = eqGenerator(row);
  if (!g) return {};
  // Starts from the row's defaults, so each absent key keeps its default.
  EqGeneratorSettings s = g->defaults;
  if (g->twoFrequencies) {
    s.start = settings.readUserInt(g->section, "StartFreq", s.start);
    s.end = settings.readUserInt(g->section, "EndFreq", s.end);
  } else {
    s.start = settings.readUserInt(g->section, "Freq", s.start);
  }
  s.slope = settings.readUserInt(g->section, "Slope", s.slope);
  s.amp = settings.readUserInt(g->section, "Amp", s.amp);
  return s;
}

void writeEqGeneratorSettings(int row, const EqGeneratorSettings& s, ISettings& settings) {
  const EqGeneratorInfo* g = eqGenerator(row);
  if (!g) return;
  if (g->twoFrequencies) {
    settings.writeUserInt(g->section, "StartFreq", s.start);
    settings.writeUserInt(g->section, "EndFreq", s.end);
  } else {
    settings.writeUserInt(g->section, "Freq", s.start);
  }
  settings.writeUserInt(g->section, "Slope", s.slope);
  settings.writeUserInt(g->section, "Amp", s.amp);
}

int eqPosition(double hz) {
  if (!(hz > 0)) return 0;  // NaN too
  // 10000 Hz gives 0.5 × 255 = 127.5, truncated to 127; anything from 20000 Hz up gives 255.
  return static_cast<int>(std::min(hz / 20000.0, 1.0) * 255.0);
}

int eqLevel(double percent) {
  if (!(percent > 0)) return 0;
  // 100 % gives 128 (unity); 200 % gives 256, capped to 255.
  return static_cast<int>(std::min(percent / 200.0 * 256.0, 255.0));
}

EnvelopePoints generateEqCurve(int row, const EqGeneratorSettings& in) {
  const EqGeneratorInfo* g = eqGenerator(row);
  if (!g) return defaultEnvelope();
  // Registry values may be anything: frequencies and slopes below 0 count as 0.
  int64_t s = std::clamp<int64_t>(in.start, 0, 20000);
  int64_t e = std::max<int64_t>(in.end, 0);
  int64_t d = std::max<int64_t>(in.slope, 0);
  int64_t a = in.amp;
  auto point = [](double hz, int level) {
    return EnvelopePoint{static_cast<uint8_t>(eqPosition(hz)), static_cast<uint8_t>(level)};
  };
  const int unity = eqLevel(100);
  if (g->twoFrequencies) {
    if (row == kEqBoostCut || row == kEqNotch) {
      // Boost/cut and notch allow up to 199 %, a level of 254; band-pass and band-stop stop at 100
      // %.
      a = std::min<int64_t>(a, 199);
      if (row == kEqNotch) {
        // A notch is at least 50 Hz wide and has no slope.
        e = std::max(e, s + 50);
        d = 0;
      } else {
        e = std::max(e, s);
      }
    } else {
      a = std::min<int64_t>(a, 100);
      e = std::max(e, s);
    }
    // The slope cannot exceed the start frequency and e + d cannot pass 20000, so the six points
    // stay within 0 … 20000 Hz and in order.
    d = std::min(d, s);
    e = std::min<int64_t>(e, 20000);
    if (d + e > 20000) d = 20000 - e;
    const int level = eqLevel(static_cast<double>(a));
    // Band-pass keeps unity inside the band and the amp level outside; the other rows the reverse.
    const int inside = row == kEqBandPass ? unity : level;
    const int outside = row == kEqBandPass ? level : unity;
    const double S = static_cast<double>(s), E = static_cast<double>(e), D = static_cast<double>(d);
    // The notch reset values trace as s 9750, e 10250, d 0, level eqLevel(150) = 192, giving (0,
    // 128), (124, 128), (124, 192), (130, 192), (130, 128), (255, 128).
    return {{0, static_cast<uint8_t>(outside)}, point(S - D, outside), point(S, inside),
            point(E, inside), point(E + D, outside), {255, static_cast<uint8_t>(outside)}};
  }
  a = std::min<int64_t>(a, 100);
  // d ≤ F keeps F − D at or above 0; F + D may pass 20000, where eqPosition caps the position at
  // 255.
  d = std::min(d, s);
  const int level = eqLevel(static_cast<double>(a));
  const double F = static_cast<double>(s), D = static_cast<double>(d);
  // High-pass ramps from the amp level at F − D up to unity at F; low-pass holds unity to F and
  // ramps to the amp level at F + D.
  if (row == kEqHighPass)
    return {{0, static_cast<uint8_t>(level)}, point(F - D, level), point(F, unity), {255, static_cast<uint8_t>(unity)}};
  return {{0, static_cast<uint8_t>(unity)}, point(F, unity), point(F + D, level), {255, static_cast<uint8_t>(level)}};
}

double eqAxisFromFrequency(double y, bool linearView) {
  y = std::clamp(y, 0.0, 1.0);
  // The log view spreads low frequencies: 0 and 1 map to themselves, and a fraction of 0.2 maps to
  // ln 4 / ln 16 = 0.5.
  return linearView ? y : std::log(15 * y + 1) * kLogInverse;
}

double eqFrequencyFromAxis(double x, bool linearView) {
  x = std::clamp(x, 0.0, 1.0);
  // Inverse of eqAxisFromFrequency: 0.5 gives (e^(0.5 × ln 16) − 1) / 15 = (4 − 1) / 15 = 0.2.
  return linearView ? x : (std::exp(x * kLogScale) - 1) / 15;
}

EqResponse eqResponse(const EnvelopePoints& points, int32_t rate) {
  EqResponse h{};
  // No points give a flat unity response; a single point gives a flat response at its level.
  if (points.empty()) {
    h.fill(kEqUnityLevel);
    return h;
  }
  if (points.size() < 2) {
    h.fill(points[0].level);
    return h;
  }
  // Bins per position step, as a real ratio: an integer one would shift every bin by about 3.5 %.
  const double g = 320000.0 / (rate > 0 ? rate : 44100);
  int bin = 0;
  for (size_t i = 0; i + 1 < points.size(); ++i) {
    const EnvelopePoint p = points[i], q = points[i + 1];
    // At 44100 Hz g is about 7.256, so position 255 reaches bin 1850 and the rest take the last
    // point's level; at 32000 Hz g is 10 and the bound is capped at 2048.
    const int bound = static_cast<int>(std::min(g * q.position, double{kEqBins}));
    const int first = bin;
    // Equal positions give an empty span: no bins are written and the next segment starts at the
    // same bin, so the curve steps.
    const double slope = bound > first ? (static_cast<double>(q.level) - p.level) / (bound - first) : 0.0;
    // Each bin interpolates from p's level at the segment's first bin toward q's level, truncating
    // the step toward zero.
    for (; bin < bound; ++bin) h[bin] = static_cast<uint8_t>(std::clamp(p.level + static_cast<int>(slope * (bin - first)), 0, 255));
  }
  for (; bin < kEqBins; ++bin) h[bin] = points.back().level;
  return h;
}

EqCoefficients eqCoefficients(const EqResponse& response) {
  // cos(mπ/2048) for m mod 4096.
  static const std::array<double, 2 * kEqBins> cosines = [] {
    std::array<double, 2 * kEqBins> c{};
    // Built on the first call; the mask 4095 in the sum works because the cosine repeats every
    // 4096 steps.
    for (int m = 0; m < 2 * kEqBins; ++m) c[m] = std::cos(m * std::numbers::pi / kEqBins);
    return c;
  }();
  EqCoefficients h{};
  for (int k = 0; k < kEqBins; ++k) {
    // Trapezoid over 0 … π: bin 0 and the band edge (taken at the last bin's level) weigh half.
    double sum = 0.5 * response[0] + 0.5 * response[kEqBins - 1] * ((k & 1) ? -1.0 : 1.0);
    for (int j = 1; j < kEqBins; ++j) sum += cosines[(k * j) & (2 * kEqBins - 1)] * response[j];
    const int64_t t = static_cast<int64_t>(sum);  // truncated, as the design rounds once below
    // (t + 4) >> 3 divides by 8 rounding to nearest; a flat response of 128 gives, for k = 0, 64 +
    // 64 + 2047 × 128 = 262144, hence 32768.
    h[k] = static_cast<int32_t>((t + 4) >> 3);
  }
  return h;
}

}  // namespace tv
