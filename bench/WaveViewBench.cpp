// Times the waveform view's column computation on long documents in the block store: the full
// view (2048 columns), a zoom-in step and scrolls, with the bytes each reads. The 10-hour document
// is ten copies of the hour in one chain (as after pasting it ten times): its peak data is read
// range by range exactly as a 10-hour block's would be.
//
// Usage: tv_waveview_bench WORKING_FOLDER   (prints one line per measurement)
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "store/BlockStreams.h"
#include "pipeline/Pump.h"
#include "store/Sound.h"
#include "ui/ColumnComputer.h"
#include "ui/ViewNavigation.h"

using namespace tv;

namespace {

// One hour of stereo 44.1 kHz: a slowly swelling and fading square-ish signal with noise, so that
// every column has its own peaks.
class HourSource : public SampleSource {
 public:
  explicit HourSource(int32_t frames) : SampleSource(44100, 2, 0x80000), frames_(frames) {}
  void read(int32_t* out, int32_t count) override {
    for (int32_t i = 0; i < count; ++i, ++pos_) {
      seed_ = seed_ * 1664525u + 1013904223u;
      const int32_t envelope = static_cast<int32_t>((static_cast<int64_t>(pos_ % 4410000) * 400000) / 4410000);
      const int32_t noise = static_cast<int32_t>(seed_ >> 20) - 2048;
      out[2 * i] = ((pos_ / 50) & 1 ? envelope : -envelope) + noise;
      out[2 * i + 1] = -out[2 * i] / 2;
    }
  }
  int32_t position() override { return pos_; }
  int32_t length() override { return frames_; }

 private:
  int32_t frames_;
  int32_t pos_ = 0;
  uint32_t seed_ = 1;
};

double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Result {
  double ms;
  uint64_t bytes, frames;
  int32_t columns;
};

// Best of `runs` (the first run warms the cache).
Result timeColumns(const Sound& sound, SampleSource* source, const ViewScale& scale, int32_t x0, int32_t x1, int runs = 5) {
  Result best{1e30, 0, 0, x1 - x0};
  static uint8_t up[kMaxColumns], low[kMaxColumns];
  for (int r = 0; r < runs; ++r) {
    ColumnComputer c;
    c.attach(&sound, source);
    const double t0 = nowMs();
    c.compute(scale, x0, x1, {}, up, low);
    const double t = nowMs() - t0;
    if (t < best.ms) best = {t, c.peakBytesRead(), c.framesRead(), x1 - x0};
  }
  return best;
}

void print(const char* doc, const char* what, const Result& r) {
  std::printf("%-8s %-34s %8.2f ms  %10llu peak bytes  %9llu frames  %4d columns\n", doc, what, r.ms,
              static_cast<unsigned long long>(r.bytes), static_cast<unsigned long long>(r.frames), r.columns);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !blockStore().open(argv[1])) {
    std::fprintf(stderr, "usage: tv_waveview_bench WORKING_FOLDER\n");
    return 2;
  }
  const int32_t hourFrames = 44100 * 3600;
  Sound hour(44100, 2);
  const double w0 = nowMs();
  {
    SourceRef src = makeSource<HourSource>(hourFrames);
    SinkRef sink = openBlockWriter(hour, 44100, 2);
    std::vector<int32_t> buf(2 * kFramesPerChunk);
    for (int32_t left = hourFrames; left > 0;) {
      const int32_t n = std::min(left, kFramesPerChunk);
      src->read(buf.data(), n);
      sink->write(buf.data(), n);
      left -= n;
    }
    if (!sink->finish()) {
      std::fprintf(stderr, "cannot write the hour into %s\n", argv[1]);
      return 2;
    }
  }
  std::printf("wrote one hour of stereo 44.1 kHz into the store in %.1f s\n", (nowMs() - w0) / 1000);
  Sound tenHours(44100, 2);
  for (int i = 0; i < 10; ++i) insertSound(tenHours, soundLength(tenHours), hour);

  for (const Sound* doc : {&hour, &tenHours}) {
    const char* name = doc == &hour ? "1 h" : "10 h";
    SourceRef reader = openBlockReader(*doc);
    const int32_t len = soundLength(*doc);
    ViewScale s;
    s.setClientSize(2050, 400);  // 2048 columns
    s.setRange(0, len);
    print(name, "full view", timeColumns(*doc, reader.get(), s, 0, s.width));
    // Zoom in on the middle: half the range, every column again.
    const ViewRange in = zoomIn(ZoomState{0, len, len / 2, len, 0, 0});
    ViewScale z = s;
    z.setRange(in.start, in.end - in.start);
    print(name, "zoom-in step (all columns)", timeColumns(*doc, reader.get(), z, 0, z.width));
    // A 10-second page in the middle: a one-page scroll recomputes the page, a quarter-page
    // scroll only the exposed quarter.
    ViewScale page = s;
    page.setRange(len / 2, 441000);
    ScrollPlanResult plan = planRange(page, len / 2 + 441000, 441000);
    print(name, "one-page scroll, 10 s page", timeColumns(*doc, reader.get(), page, plan.firstColumn, plan.endColumn));
    ViewScale quarter = s;
    quarter.setRange(len / 2, 441000);
    plan = planRange(quarter, len / 2 + 441000 / 4, 441000);
    print(name, "quarter-page scroll, 10 s page", timeColumns(*doc, reader.get(), quarter, plan.firstColumn, plan.endColumn));
    ViewScale hourPage = s;
    hourPage.setRange(0, hourFrames / 2);
    plan = planRange(hourPage, hourFrames / 2, hourFrames / 2);
    print(name, "one-page scroll, 30 min page", timeColumns(*doc, reader.get(), hourPage, plan.firstColumn, plan.endColumn));
  }
  // What drawing the hour from its samples would read instead (the same reader, one pass).
  {
    SourceRef reader = openBlockReader(hour);
    std::vector<int32_t> buf(2 * kFramesPerChunk);
    const double t0 = nowMs();
    for (int32_t left = hourFrames; left > 0;) {
      const int32_t n = std::min(left, kFramesPerChunk);
      reader->read(buf.data(), n);
      left -= n;
    }
    std::printf("%-8s %-34s %8.2f ms  %10llu sample bytes\n", "1 h", "reading every sample (reference)", nowMs() - t0,
                static_cast<unsigned long long>(int64_t{hourFrames} * 8));
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf("peak memory %ld KiB\n", ru.ru_maxrss);
  std::fflush(stdout);
  clearSound(tenHours);
  clearSound(hour);
  blockStore().purgeWorkingFolder();
  return 0;
}
