// The model and background worker of one waveform view: the requested range, the scale, the two
// column arrays and the thread that fills them. The worker reads its own deep copy of the
// document's segment chain (and a block reader over that copy), so editing the document never
// touches what it walks. It never sends messages: it only asks its surface to repaint columns.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "core/WorkerThread.h"
#include "store/SampleStream.h"
#include "store/Sound.h"
#include "ui/ColumnComputer.h"
#include "ui/ViewScale.h"

namespace tv {

// Where the worker's results go (the window, or a test's recorder). Called on the worker thread.
class ViewSurface {
 public:
  virtual ~ViewSurface() = default;
  // Columns [x0, x1) of the view changed (already clipped to the view's columns).
  virtual void columnsChanged(int32_t x0, int32_t x1) = 0;
};

// Columns a change of a marker from sample a to sample b repaints: from the smaller to the larger
// pixel, widened by 4 on each side, kept within the view's columns. Empty (x0 == x1) when neither
// is shown.
struct ColumnSpan {
  int32_t x0 = 0, x1 = 0;
};
ColumnSpan markerSpan(const ViewScale& scale, int64_t a, int64_t b);

// The thread priority of the drawing worker (the lowest).
constexpr int kDrawingPriority = -2;

class ViewEngine : public WorkerThread {
 public:
  explicit ViewEngine(ViewSurface& surface);
  ~ViewEngine() override;

  // Stops the worker (5000 ms), takes a deep copy of `sound`, opens a reader over it, clears the
  // request and starts the worker.
  void attach(const Sound& sound, const ColumnOptions& options);
  // Stops the worker and drops the copy and the reader.
  void detach();
  bool attached() const { return attached_; }

  // Wakes the worker for a new visible range.
  void showRange(int32_t start, int32_t length);
  // A new client size: the worker rescales and recomputes everything.
  void resize(int32_t clientWidth, int32_t clientHeight);
  // Blocks until the worker has computed the current request (tests and benchmarks); false on
  // time-out.
  bool waitIdle(uint32_t ms);

  // The painter's view of the results, under the drawing lock.
  template <class F>
  void withColumns(F&& f) {
    std::lock_guard<std::mutex> g(drawing_);
    f(static_cast<const ViewScale&>(scale_), static_cast<const uint8_t*>(upper_), static_cast<const uint8_t*>(lower_));
  }
  ViewScale scale() {
    std::lock_guard<std::mutex> g(drawing_);
    return scale_;
  }
  // Only the main thread changes these; the worker reads them when it computes.
  ColumnOptions options() const { return options_; }

  uint64_t peakBytesRead() const { return peakBytes_.load(); }
  uint64_t framesRead() const { return frames_.load(); }

 protected:
  void Run() override;

 private:

  ViewSurface& surface_;
  bool attached_ = false;
  ColumnOptions options_;
  std::unique_ptr<Sound> sound_;  // the worker's own copy of the chain
  SourceRef source_;
  ColumnComputer computer_;

  std::mutex request_;  // guards the request, the new client size and the resized flag
  int32_t requestStart_ = 0, requestLength_ = 0;
  int32_t clientWidth_ = 0, clientHeight_ = 0;
  bool resized_ = false;
  Event wake_{true};
  std::atomic<uint32_t> serial_{0};  // changes with every request: a computation gives up
  std::atomic<uint32_t> doneSerial_{0};
  Event idle_{true};

  std::mutex drawing_;  // guards the scale and the columns
  ViewScale scale_;
  uint8_t upper_[kMaxColumns] = {};
  uint8_t lower_[kMaxColumns] = {};

  std::atomic<uint64_t> peakBytes_{0}, frames_{0};
};

}  // namespace tv
