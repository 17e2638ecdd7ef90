/*
 * The main thread records a requested range or client size under request_ and bumps serial_. Run
 * takes a snapshot of the latest request and plans a scroll or a full recompute against scale_. It
 * then slides the kept columns, computes the missing ones outside the drawing lock and copies them
 * back. A newer serial_ cancels a computation midway. idle_ is set once the computed range matches
 * the request, and that is what waitIdle waits for.
 */
#include "ui/ViewEngine.h"

#include <algorithm>
#include <cstring>

#include "store/BlockStreams.h"
#include "ui/ViewNavigation.h"

namespace tv {

ColumnSpan markerSpan(const ViewScale& scale, int64_t a, int64_t b) {
  if (scale.visibleLength <= 0) return {};
  int32_t pa = scale.sampleToPixel(a), pb = scale.sampleToPixel(b);
  const int32_t lo = std::min(pa, pb), hi = std::max(pa, pb);
  // Windows may be wider than the 2048 columns: nothing beyond them is invalidated.
  ColumnSpan s{std::clamp(lo - 4, 0, scale.width), std::clamp(hi + 5, 0, scale.width)};
  if (s.x1 < s.x0) s.x1 = s.x0;
  return s;
}

ViewEngine::ViewEngine(ViewSurface& surface) : surface_(surface) {}

ViewEngine::~ViewEngine() { detach(); }

void ViewEngine::attach(const Sound& sound, const ColumnOptions& options) {
  // The worker is stopped before the copy it reads is replaced.
  Stop(5000);
  sound_ = std::make_unique<Sound>(sound);
  source_ = openBlockReader(*sound_);
  options_ = options;
  computer_.attach(sound_.get(), source_.get());
  {
    std::lock_guard<std::mutex> g(request_);
    requestStart_ = requestLength_ = 0;
    resized_ = true;  // nothing computed for this sound yet
    serial_++;
  }
  attached_ = true;
  // idle_ is cleared before the worker starts, so waitIdle cannot return on the previous sound's
  // result.
  idle_.reset();
  wake_.set();
  Start(kDrawingPriority);
}

void ViewEngine::detach() {
  Stop(5000);
  // The computer lets go of the reader and the copy before they are destroyed.
  computer_.attach(nullptr, nullptr);
  source_.reset();
  sound_.reset();
  attached_ = false;
}

void ViewEngine::showRange(int32_t start, int32_t length) {
  std::lock_guard<std::mutex> g(request_);
  // A repeated request is dropped, so it does not cancel a computation in progress.
  if (requestStart_ == start && requestLength_ == length) return;
  requestStart_ = start;
  requestLength_ = length;
  serial_++;
  idle_.reset();
  wake_.set();
}

void ViewEngine::resize(int32_t clientWidth, int32_t clientHeight) {
  std::lock_guard<std::mutex> g(request_);
  clientWidth_ = clientWidth;
  clientHeight_ = clientHeight;
  resized_ = true;
  serial_++;
  idle_.reset();
  wake_.set();
}

bool ViewEngine::waitIdle(uint32_t ms) { return idle_.wait(ms); }


void ViewEngine::Run() {
  bool haveComputed = false;
  int32_t computedStart = 0, computedLength = 0;
  // Scratch arrays: computing into them needs no drawing lock, so painting goes on meanwhile.
  uint8_t up[kMaxColumns], low[kMaxColumns];
  while (!StopRequested()) {
    int32_t start, length, cw, ch;
    bool resized;
    uint32_t serial;
    {
      std::lock_guard<std::mutex> g(request_);
      // wake_ is reset inside the lock, so a request posted after this snapshot sets it again and
      // is not slept through.
      wake_.reset();
      start = requestStart_;
      length = requestLength_;
      cw = clientWidth_;
      ch = clientHeight_;
      resized = resized_;
      resized_ = false;
      serial = serial_.load();
    }
    if (resized) haveComputed = false;
    if (haveComputed && start == computedStart && length == computedLength) {
      idle_.set();
      if (!WaitForEventOrStop(wake_, kWaitForever)) continue;
      continue;
    }
    ScrollPlanResult plan;
    ViewScale local;
    {
      std::lock_guard<std::mutex> g(drawing_);
      if (resized) {
        scale_.setClientSize(cw, ch);
        scale_.visibleLength = 0;  // forces a new scale and every column
      }
      plan = planRange(scale_, start, length);
      // Columns that stay visible are slid by the shift: width 800 and shift 100 move columns
      // 100…799 to 0…699, and only 700…799 are computed.
      if (!plan.recomputeAll && plan.shift != 0) {
        const size_t keep = static_cast<size_t>(scale_.width - (plan.endColumn - plan.firstColumn));
        if (plan.shift > 0) {
          std::memmove(upper_, upper_ + plan.shift, keep);
          std::memmove(lower_, lower_ + plan.shift, keep);
        } else {
          std::memmove(upper_ - plan.shift, upper_, keep);
          std::memmove(lower_ - plan.shift, lower_, keep);
        }
      }
      // compute works on this copy while the painter keeps reading scale_.
      local = scale_;
    }
    const ColumnOptions options = options_;
    const int32_t done = computer_.compute(local, plan.firstColumn, plan.endColumn, options, up, low,
                                           [this, serial] { return StopRequested() || serial_.load() != serial; });
    peakBytes_ = computer_.peakBytesRead();
    frames_ = computer_.framesRead();
    {
      std::lock_guard<std::mutex> g(drawing_);
      const size_t n = static_cast<size_t>(std::max(done, 0));
      std::memcpy(upper_ + plan.firstColumn, up + plan.firstColumn, n);
      std::memcpy(lower_ + plan.firstColumn, low + plan.firstColumn, n);
    }
    const bool complete = done == plan.endColumn - plan.firstColumn;
    // A scroll moved every column of the picture; a computation repaints what it computed.
    if (plan.recomputeAll) surface_.columnsChanged(plan.firstColumn, plan.firstColumn + std::max(done, 0));
    else surface_.columnsChanged(0, local.width);
    // Remembering the finished range lets an identical request go straight to idle.
    if (complete) {
      haveComputed = true;
      computedStart = start;
      computedLength = length;
    } else {
      // Columns left half-done must not be kept by a following scroll.
      std::lock_guard<std::mutex> g(request_);
      resized_ = true;
    }
  }
}

}  // namespace tv
