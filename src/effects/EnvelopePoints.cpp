/*
 * Converts envelope point lists between the in-memory vector, the count-prefixed byte form kept in
 * point files and the "pos:level" text form, and edits a list from mouse events. Every byte and
 * text reader and the byte writer pass through normalisePoints, so those lists hold at most 64
 * points with non-decreasing positions. loadPointFile reads and parses a file, falling back to the
 * default list and writing it back; savePointFile serialises, writes a temporary file and renames
 * it over the target. PointGraph changes a caller-owned list in place: leftDown starts a drag that
 * mouseMove updates until leftUp ends it.
 */
#include "effects/EnvelopePoints.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "core/File.h"
#include "core/Path.h"

namespace tv {

namespace {

// Builds the path from the string's bytes as UTF-8 through std::u8string, not through the
// platform's narrow encoding.
std::filesystem::path nativePath(const std::string& s) { return std::filesystem::path(std::u8string(s.begin(), s.end())); }

// Moves `from` over `to`; a runtime whose rename refuses an existing target gets it removed first.
bool replaceFile(const std::string& from, const std::string& to) {
  std::error_code ec;
  std::filesystem::rename(nativePath(from), nativePath(to), ec);
  if (!ec) return true;
  // The first rename failed, so the target is removed and the rename tried once more; only the
  // second rename's error decides the result.
  std::filesystem::remove(nativePath(to), ec);
  std::filesystem::rename(nativePath(from), nativePath(to), ec);
  return !ec;
}

}  // namespace

EnvelopePoints defaultEnvelope() { return {{0, 128}, {255, 128}}; }
EnvelopePoints fadeInPoints() { return {{0, 0}, {255, 128}}; }
EnvelopePoints fadeOutPoints() { return {{0, 128}, {255, 0}}; }

// Drops points past 64 from the end, then raises each position to its predecessor's, so 10, 5, 20
// becomes 10, 10, 20; levels are never changed.
void normalisePoints(EnvelopePoints& points) {
  if (points.size() > kMaxEnvelopePoints) points.resize(kMaxEnvelopePoints);
  for (size_t i = 1; i < points.size(); ++i)
    if (points[i].position < points[i - 1].position) points[i].position = points[i - 1].position;
}

std::optional<EnvelopePoints> parseEnvelopeBytes(const std::string& bytes) {
  if (bytes.empty()) return std::nullopt;
  // The count byte is capped at 64 and then at the complete pairs present: six bytes announcing 3
  // points hold (6 − 1) / 2 = 2 pairs, so 2 points are read.
  size_t count = static_cast<uint8_t>(bytes[0]);
  count = std::min(count, kMaxEnvelopePoints);
  count = std::min(count, (bytes.size() - 1) / 2);  // complete pairs only
  EnvelopePoints points;
  for (size_t i = 0; i < count; ++i)
    points.push_back({static_cast<uint8_t>(bytes[1 + 2 * i]), static_cast<uint8_t>(bytes[2 + 2 * i])});
  // Checked before normalising, so a list cut down to one point or none is refused.
  if (points.size() < 2) return std::nullopt;
  normalisePoints(points);
  return points;
}

std::string envelopeBytes(const EnvelopePoints& in) {
  // Normalised on a copy, so at most 64 points reach the single count byte.
  EnvelopePoints points = in;
  normalisePoints(points);
  std::string bytes(1, static_cast<char>(points.size()));
  for (const EnvelopePoint& p : points) {
    bytes.push_back(static_cast<char>(p.position));
    bytes.push_back(static_cast<char>(p.level));
  }
  return bytes;
}

EnvelopePoints loadEnvelopeFile(const std::string& folder) { return loadPointFile(folder, "envelope.dat"); }

bool saveEnvelopeFile(const std::string& folder, const EnvelopePoints& points) {
  return savePointFile(folder, "envelope.dat", points);
}

EnvelopePoints loadPointFile(const std::string& folder, const std::string& fileName) {
  auto path = joinPath(folder, fileName);
  // When the path cannot be built, the default list is returned and nothing is written.
  if (!path) return defaultEnvelope();
  std::string bytes;
  File f;
  if (f.open(*path, File::Mode::Read)) {
    bytes.resize(1 + 2 * 255);  // the longest list a count byte can announce
    // Shrinks to the bytes actually read; a file that cannot be opened leaves the string empty,
    // which parses to nothing.
    bytes.resize(f.read(bytes.data(), bytes.size()));
    f.close();
  }
  if (auto points = parseEnvelopeBytes(bytes)) return *points;
  EnvelopePoints points = defaultEnvelope();
  // The default list is written back, but its result is ignored: the default is returned even if
  // that write fails.
  savePointFile(folder, fileName, points);
  return points;
}

bool savePointFile(const std::string& folder, const std::string& fileName, const EnvelopePoints& points) {
  auto path = joinPath(folder, fileName);
  if (!path) return false;
  // Written beside the file and swapped in, so a failed write never leaves a cut list.
  const std::string temp = *path + ".tmp";
  const std::string bytes = envelopeBytes(points);
  File f;
  if (!f.open(temp, File::Mode::CreateAlways)) return false;
  const bool ok = f.write(bytes.data(), bytes.size());
  f.close();
  if (!ok || !replaceFile(temp, *path)) {
    // The temporary file is removed whether the write or the swap failed.
    removeFile(temp);
    return false;
  }
  return true;
}

std::optional<EnvelopePoints> parsePointsText(const std::string& text) {
  EnvelopePoints points;
  size_t i = 0;
  // Reads one to three digits at i, moves i past them and accepts the value only when it is at
  // most 255, so "256" and "1000" both fail; signs and spaces are not digits and fail too.
  auto number = [&](int* out) {
    size_t j = i;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j == i || j - i > 3) return false;
    *out = std::atoi(text.substr(i, j - i).c_str());
    i = j;
    return *out <= 255;
  };
  while (i < text.size()) {
    int p = 0, v = 0;
    if (!number(&p) || i >= text.size() || text[i] != ':') return std::nullopt;
    ++i;
    if (!number(&v)) return std::nullopt;
    points.push_back({static_cast<uint8_t>(p), static_cast<uint8_t>(v)});
    if (i < text.size()) {
      // A comma must follow every pair but the last and may not end the text: "0:0,255:128," is
      // refused.
      if (text[i] != ',' || i + 1 == text.size()) return std::nullopt;
      ++i;
    }
  }
  // Empty text gives no points and is refused here; out-of-order positions are raised, not
  // refused.
  if (points.size() < 2 || points.size() > kMaxEnvelopePoints) return std::nullopt;
  normalisePoints(points);
  return points;
}

// Writes the list as given, without normalising: (0, 128), (255, 0) gives "0:128,255:0".
std::string pointsText(const EnvelopePoints& points) {
  std::string s;
  for (const EnvelopePoint& p : points) {
    if (!s.empty()) s += ',';
    s += std::to_string(p.position) + ":" + std::to_string(p.level);
  }
  return s;
}

// ---- PointGraph ----

PointGraph::PointGraph(EnvelopePoints& points, int width, int height) : points_(points) { resize(width, height); }

void PointGraph::resize(int width, int height) {
  // Both sizes stay at least 1 so positionAt and levelAt never divide by zero.
  width_ = std::clamp(width, 1, 2048);
  height_ = std::max(height, 1);
}

// Scales in 64 bits by 256 / width: with width 512, x = 256 gives 128. levelAt inverts y, so with
// height 256, y = 0 gives 255 and y = 256 gives −1, clamped to 0.
int PointGraph::positionAt(int x) const { return std::clamp(static_cast<int>(int64_t{x} * 256 / width_), 0, 255); }
int PointGraph::levelAt(int y) const { return std::clamp(255 - static_cast<int>(int64_t{y} * 256 / height_), 0, 255); }

// Returns the first match in list order, so overlapping points resolve to the lower index.
int PointGraph::hitTest(int x, int y) const {
  const int c = positionAt(x), v = levelAt(y);
  for (size_t i = 0; i < points_.size(); ++i)
    if (std::abs(points_[i].position - c) <= 4 && std::abs(points_[i].level - v) <= 4) return static_cast<int>(i);
  return -1;
}

bool PointGraph::leftDown(int x, int y) {
  drag_ = hitTest(x, y);
  if (drag_ >= 0) return true;
  // Inserts nothing when the list already holds 63 or more points or is empty.
  if (points_.size() > 62 || points_.empty()) return false;
  const int c = positionAt(x), v = levelAt(y);
  size_t after = 0;  // never before the first point
  for (size_t i = 0; i < points_.size(); ++i)
    if (points_[i].position <= c) after = i;
  // Never after the last point either: it stays pinned at 255.
  if (after + 1 >= points_.size()) after = points_.size() - 2;
  // With positions 0, 100, 255 and the pointer at 150, after is 1 and the new point goes in at
  // index 2; a pointer at 255 gives after 2, pulled back to 1, so the point still lands before the
  // last.
  points_.insert(points_.begin() + static_cast<long>(after) + 1, {static_cast<uint8_t>(c), static_cast<uint8_t>(v)});
  drag_ = static_cast<int>(after) + 1;
  // Lets mouseMove set the new point's level and clamp its position between its neighbours,
  // exactly as a drag does.
  mouseMove(x, y);
  return true;
}

void PointGraph::mouseMove(int x, int y) {
  // Ignores moves when no drag runs or the list has shrunk below the dragged index.
  if (drag_ < 0 || drag_ >= static_cast<int>(points_.size())) return;
  EnvelopePoint& p = points_[static_cast<size_t>(drag_)];
  p.level = static_cast<uint8_t>(levelAt(y));
  if (drag_ == 0) {
    p.position = 0;
  } else if (drag_ + 1 == static_cast<int>(points_.size())) {
    p.position = 255;
  } else {
    const int lo = points_[static_cast<size_t>(drag_) - 1].position;
    const int hi = points_[static_cast<size_t>(drag_) + 1].position;
    // An inner point cannot pass its neighbours, so dragging keeps positions non-decreasing.
    p.position = static_cast<uint8_t>(std::clamp(positionAt(x), lo, hi));
  }
}

bool PointGraph::leftUp() {
  const bool was = drag_ >= 0;
  drag_ = -1;
  return was;
}

bool PointGraph::rightDown(int x, int y) {
  const int i = hitTest(x, y);
  // Refuses a miss (−1), the first point and the last, so the list keeps its end points.
  if (i <= 0 || i + 1 >= static_cast<int>(points_.size())) return false;
  points_.erase(points_.begin() + i);
  return true;
}

}  // namespace tv
