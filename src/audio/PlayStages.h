// The stages the transport puts between a document and the player: a loop over a range, the speed
// changer (0.5 or 1.5 times), and the play source built from a document and the play settings.
#pragma once
#include <cstdint>

#include "store/SampleStream.h"

namespace tv {

struct AudioDocument;

// Repeats [start, end) of the wrapped source for ever, after playing on from wherever the wrapped
// source stands (a place at or past `end` jumps to `start`). position() is the wrapped source's
// position, so it goes back to `start` at each turn; length() is unbounded. A range that is empty
// (an empty document) ends the source at once.
class LoopSource final : public FilterSource {
 public:
  LoopSource(SourceRef wrapped, int32_t start, int32_t end);
  void read(int32_t* buffer, int32_t count) override;
  int32_t length() override;
  void seek(int32_t frame) override;

 private:
  int32_t start_, end_;
};

// Plays the wrapped source `factor` times as fast (and as high): it is resampled to rate / factor
// and labelled with its own rate again. Positions are in this stage's frames.
SourceRef changeSpeed(SourceRef source, double factor);

// The speed factor of the "PlaySpeed" setting: 0 → 0.5, 2 → 1.5, anything else 1.
double playSpeedFactor(int32_t playSpeed);

// How the player's positions map back onto the document.
struct PlayMapping {
  double factor = 1.0;
  bool loop = false;
  int32_t loopStart = 0, loopEnd = 0;

  // The document frame of a player position (source frames).
  int32_t documentPosition(int32_t playerPosition) const;
  // The player position of a document frame.
  int32_t playerPosition(int32_t documentFrame) const;
};

// What Play starts.
struct PlaySource {
  SourceRef source;
  PlayMapping map;
};

// Where Play starts: the cursor, or the selection's start when there is a selection and the cursor
// stands at or past its end (after a drag, or after the selection has played once).
int32_t playStartFrame(const AudioDocument& doc);

// A block reader over the document's sound, cut at the selection's end when there is a selection,
// at playStartFrame; looping over the selection (or the whole sound) with `repeat`; then at the speed of
// `playSpeed`. The loop turns inside the speed change, so that it repeats document frames.
PlaySource buildPlaySource(const AudioDocument& doc, int32_t playSpeed, bool repeat);

}  // namespace tv
