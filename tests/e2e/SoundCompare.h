// The comparison of what the sound server heard with what the editor had to play, apart from the
// capture file and Wine, so that its rules are tested on made-up captures.
//
// Silence is allowed before the first sample and after the last. Inside the sound one kind of
// silence is not the editor's: when the program playing does not refill the server's buffer in time
// (its sound thread starved by a loaded machine), the server logs an underrun and Wine starts the
// stream again behind a short stretch of silence; every sample still comes, in order. Such a stretch
// is stepped over only when all of this holds:
//   - the server logged an underrun of a stream while it sounded (its log, read by the caller);
//   - the sound goes on after it with the very next sample, nothing lost, nothing repeated;
//   - it does not start at a boundary of the player's buffers counted from the first sample, the one
//     place where the player itself could have run dry, unless the player counted no dry run (its
//     feeder always had the next buffer written before the device finished the one before).
// Any other silence, and any sample that differs, is a miss; after the first miss nothing more is
// stepped over, so a gap that is not an underrun displaces and fails every later sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace e2e {

constexpr int32_t kCaptureRate = 44100;
// How far the server's log time of an underrun may lie from the silence it left in the capture: the
// server notes it when it mixes, which may be a little before or after the frames it wrote.
constexpr double kUnderrunSlackSeconds = 0.05;

// The times (seconds since the server started) of the underruns the server's debug log names, as
// lines "(  12.518|   0.003) D: [pipe-sink] protocol-native.c: Implicit underrun of 'audio stream #1'".
inline std::vector<double> underrunTimes(const std::string& log) {
  std::vector<double> times;
  size_t line = 0;
  while (line < log.size()) {
    size_t end = log.find('\n', line);
    if (end == std::string::npos) end = log.size();
    const std::string text = log.substr(line, end - line);
    line = end + 1;
    if (text.find("nderrun of '") == std::string::npos || text.empty() || text[0] != '(') continue;
    char* stop = nullptr;
    const double t = std::strtod(text.c_str() + 1, &stop);
    if (stop != text.c_str() + 1 && *stop == '|') times.push_back(t);
  }
  return times;
}

// A stretch of the capture: its samples (16-bit stereo) and the capture frame of the first one,
// whose time since the server started is frame / 44100 (the server writes the capture by its clock).
struct Heard {
  std::vector<int16_t> samples;
  int64_t firstFrame = 0;
};

struct Comparison {
  size_t misses = 0;        // samples of `want` missing or different
  std::string firstMiss;    // where the first one is, for the failure's message
  std::string underruns;    // the stretches stepped over, for the test's output
  int32_t playerDryRuns = 0;
};

// Compares `heard` from its frame `at` on with `want` (interleaved stereo), sample by sample through
// `match(heard sample, wanted sample)`. `underrunLog` is the times underrunTimes() read (empty: no
// log, nothing is stepped over); `bufferFrames` the player's buffer length; `playerDryRuns` what the
// player counted (Player::DryRuns).
template <class Want, class Match>
Comparison compareHeard(const Heard& heard, int64_t at, const std::vector<Want>& want, Match match,
                        const std::vector<double>& underrunLog, int32_t bufferFrames, int32_t playerDryRuns) {
  Comparison c;
  c.playerDryRuns = playerDryRuns;
  const std::vector<int16_t>& s = heard.samples;
  auto seconds = [&](size_t sample) { return static_cast<double>(heard.firstFrame + static_cast<int64_t>(sample / 2)) / kCaptureRate; };
  auto silentFramesAt = [&](size_t p) {
    size_t n = 0;
    while (p + 2 * n + 1 < s.size() && s[p + 2 * n] == 0 && s[p + 2 * n + 1] == 0) ++n;
    return n;
  };
  auto logged = [&](double from, double to) {
    for (double t : underrunLog)
      if (t >= from - kUnderrunSlackSeconds && t <= to + kUnderrunSlackSeconds) return true;
    return false;
  };
  size_t p = static_cast<size_t>(at) * 2;
  for (size_t k = 0; k < want.size(); ++k, ++p) {
    if (p < s.size() && match(s[p], want[k])) continue;
    const size_t wantFrame = k / 2;
    // Only while everything so far matched: after a miss the alignment is lost and every later sample counts.
    const bool boundary = wantFrame % static_cast<size_t>(bufferFrames) == 0;
    if (c.misses == 0 && k % 2 == 0 && k + 1 < want.size() && (!boundary || playerDryRuns == 0)) {
      const size_t silent = silentFramesAt(p);
      const size_t next = p + 2 * silent;
      if (silent > 0 && next + 1 < s.size() && match(s[next], want[k]) && match(s[next + 1], want[k + 1]) &&
          logged(seconds(p), seconds(next))) {
        c.underruns += (c.underruns.empty() ? "" : ", ") + std::to_string(silent) + " silent frames before frame " +
                       std::to_string(wantFrame) + " (" + std::to_string(seconds(p)).substr(0, 7) + " s)";
        p = next;
        continue;
      }
    }
    if (c.misses++ == 0) {
      const size_t silent = p % 2 == 0 ? silentFramesAt(p) : 0;
      c.firstMiss = "first miss at frame " + std::to_string(wantFrame) + " of " + std::to_string(want.size() / 2) +
                    ", heard " + (p < s.size() ? std::to_string(s[p]) : std::string("nothing")) + " for " +
                    std::to_string(want[k]) + ", " + std::to_string(silent) + " silent frames there" +
                    (silent > 0 ? (logged(seconds(p), seconds(p + 2 * silent)) ? " (the server logged an underrun then)"
                                                                                : " (no underrun logged then)")
                                : "");
    }
  }
  if (c.misses == 0) c.firstMiss = "no miss";
  return c;
}

}  // namespace e2e
