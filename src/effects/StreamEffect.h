// An effect as the editor, the command line and batch scripts apply it: a small object holding its
// parameters (plain integers, as entered in its dialog) that names itself and builds its stream
// stages over a source.
//
// Contract:
//  - name() is the French label shown as the progress dialog's title and in batch command lists.
//  - build(source) returns a new filter stream that reads from `source` and applies the effect with
//    the parameters held in the object; when the parameters make the effect neutral it returns
//    `source` itself. The object outlives no render: it may be built several times (preview, then
//    the real render), each build independent of the others.
//  - Filter stages derive from FilterSource, carry their input's rate and channel count unless they
//    say otherwise, and reset or refill their state in seek() so that a render after a seek starts
//    clean.
#pragma once
#include <string>

#include "store/SampleStream.h"

namespace tv {

class StreamEffect {
 public:
  virtual ~StreamEffect() = default;
  virtual std::string name() const = 0;
  virtual SourceRef build(SourceRef source) = 0;
};

}  // namespace tv
