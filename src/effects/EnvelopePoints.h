// The envelope point list shared by the Envelope effect, the fades and "envelope.dat": up to 64
// (position, level) byte pairs, positions 0 … 255 across the selection, levels 0 … 255 with 128 as
// unity (level × 2^17 is the 8.24 gain). Also the point editor's logic (PointGraph), which the
// Envelope and Equaliser dialogs draw and feed with mouse events.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tv {

struct EnvelopePoint {
  uint8_t position = 0;
  uint8_t level = 128;
  bool operator==(const EnvelopePoint&) const = default;
};
using EnvelopePoints = std::vector<EnvelopePoint>;

constexpr size_t kMaxEnvelopePoints = 64;

// (0, 128), (255, 128): the list an absent, empty or unusable file gives.
EnvelopePoints defaultEnvelope();
EnvelopePoints fadeInPoints();   // (0, 0), (255, 128)
EnvelopePoints fadeOutPoints();  // (0, 128), (255, 0)

// Makes a list usable as stored: at most 64 points, positions made non-decreasing.
void normalisePoints(EnvelopePoints& points);

// The stored form: a count byte, then count pairs. Reading keeps complete pairs only, cuts the
// count to 64 and raises any position below its predecessor; fewer than 2 points give nothing.
std::optional<EnvelopePoints> parseEnvelopeBytes(const std::string& bytes);
std::string envelopeBytes(const EnvelopePoints& points);

// "envelope.dat" in `folder`: the stored list, or the default list written back at once when the
// file is missing, empty or holds fewer than two points.
EnvelopePoints loadEnvelopeFile(const std::string& folder);
bool saveEnvelopeFile(const std::string& folder, const EnvelopePoints& points);
// The same for another point file of the same format ("equalizer.dat").
EnvelopePoints loadPointFile(const std::string& folder, const std::string& fileName);
bool savePointFile(const std::string& folder, const std::string& fileName, const EnvelopePoints& points);

// "pos:level,pos:level,…" (the command line's Points=); nothing when a number is not 0 … 255,
// the text is malformed, or it holds fewer than 2 or more than 64 points.
std::optional<EnvelopePoints> parsePointsText(const std::string& text);
std::string pointsText(const EnvelopePoints& points);

// The point editor's model: maps mouse positions in a control of the given size to points and
// applies the editing rules. Drawing is the dialog's (x = p × width >> 8, y = (255 − v) × height >> 8).
class PointGraph {
 public:
  PointGraph(EnvelopePoints& points, int width, int height);
  void resize(int width, int height);
  // Position and level under a pixel, each clamped to 0 … 255.
  int positionAt(int x) const;
  int levelAt(int y) const;
  // The point within ±4 of (position, level) under the pixel, or −1.
  int hitTest(int x, int y) const;

  // Left button: drag a hit point, or insert one (while the list holds at most 62) after the last
  // point whose position is ≤ the pointer's and drag it. Returns whether a drag started.
  bool leftDown(int x, int y);
  // Moves the dragged point: position held between its neighbours, the ends pinned at 0 and 255.
  void mouseMove(int x, int y);
  // Ends a drag; true when one was running (the dialog is notified).
  bool leftUp();
  // Deletes a hit point other than the first and the last; true when one went.
  bool rightDown(int x, int y);
  int dragging() const { return drag_; }

 private:
  EnvelopePoints& points_;
  int width_, height_;
  int drag_ = -1;
};

}  // namespace tv
