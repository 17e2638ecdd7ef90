// How the spectrogram of a selection is cut into transforms: the size N = 2^m (the smallest m from
// 5 up with 2^m ≥ rate / 30, at most 16), B = N / 2 bins, F = (L / B) × 4 frames (at least 1),
// frame j starting at start + j × L / F. The magnitudes take F × B × 2 bytes; above
// kSpectrogramMaxBytes fewer frames are taken, still spread evenly over the selection.
#pragma once
#include <cstdint>

namespace tv {

constexpr int64_t kSpectrogramMaxBytes = int64_t{256} << 20;
constexpr const char* kSpectrogramTaskTitle = "Calcul des Données de Fréquence Temporelle";
constexpr const char* kLongSelectionQuestion =
    "Le graphique d'Analyse Temporelle n'est généralement réalisé que sur des sélections courtes (de quelques "
    "secondes environ) car il demande un temps de calcul élevé. Poursuivre tout de même?";

struct SpectrogramPlan {
  int32_t rate = 0;
  int order = 0;          // m
  int size = 0;           // N = 2^m
  int bins = 0;           // B = N / 2
  int32_t start = 0;      // selection start
  int32_t length = 0;     // L
  int64_t frames = 0;     // F, after the memory cap
  int64_t fullFrames = 0; // F before the cap
  bool capped() const { return frames < fullFrames; }
  int64_t bytes() const { return frames * bins * 2; }
};

int spectrogramOrder(int32_t rate);
SpectrogramPlan planSpectrogram(int32_t rate, int32_t start, int32_t length, int64_t maxBytes = kSpectrogramMaxBytes);
// More than ten seconds: the user is asked before anything is computed.
bool isLongSelection(int32_t length, int32_t rate);

// The frame starts in order, the integer part and the remainder of L / F accumulated separately, so
// that frame j starts exactly at start + ⌊j × L / F⌋ with no drift.
class FrameStarts {
 public:
  explicit FrameStarts(const SpectrogramPlan& plan);
  int64_t current() const { return position_; }
  void next();

 private:
  int64_t position_;
  int64_t step_;
  int64_t remainderStep_;
  int64_t remainder_ = 0;
  int64_t frames_;
};

}  // namespace tv
