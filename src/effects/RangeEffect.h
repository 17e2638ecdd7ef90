// The effect object as the render loop, the effect commands and the command-line tool drive it: a
// StreamEffect that knows the range of its input it works on, may need a first pass over that
// range (a peak, a mean, a level curve) and says which frames its output replaces.
//
// Contract for a render over the input range [start, end):
//  - setRange(start, end) comes first, then analyse(input) once, then build(input) (possibly
//    several times: preview, then the real render);
//  - the built stream, sought to splice().start, delivers splice().outEnd − splice().start frames
//    that replace the input frames [splice().start, splice().inEnd). What it delivers outside that
//    stretch is never used;
//  - effects that change nothing but segment gains (Amplify, Normalise) do their editor work in
//    applyToSound and still build a stream that gives the same samples, for the command line and
//    the preview.
#pragma once
#include <cstdint>
#include <string>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "effects/StreamEffect.h"
#include "store/Sound.h"

namespace tv {

// Output frames [start, outEnd) of the built stream replace input frames [start, inEnd).
struct Splice {
  int32_t start = 0, inEnd = 0, outEnd = 0;
};

class RangeEffect : public StreamEffect {
 public:
  virtual void setRange(int32_t start, int32_t end) {
    start_ = start;
    end_ = end;
  }
  int32_t rangeStart() const { return start_; }
  int32_t rangeEnd() const { return end_; }

  // The undo label given to beginEdit (name() is the progress title).
  virtual std::string undoLabel() const { return name(); }
  // The progress dialog's message line.
  virtual std::string progressMessage() const { return "Veuillez patienter..."; }

  // A first pass over the range of `input`.
  virtual TaskResult analyse(SourceRef input, IProgress& progress) { return TaskResult::Done; }
  // Which frames the rendered stream replaces, for an input of `inputLength` frames.
  virtual Splice splice(int32_t inputLength) const { return {start_, end_, end_}; }

  // Editor path for effects that change segment gains instead of rendering: true when handled,
  // with the result in *result.
  virtual bool applyToSound(Sound& sound, IProgress& progress, TaskResult* result) { return false; }

 protected:
  int32_t start_ = 0, end_ = 0;
};

}  // namespace tv
