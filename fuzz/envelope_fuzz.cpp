// "envelope.dat" and the command line's point lists are bytes anyone can edit: whatever they hold,
// the parsed list has 2 … 64 points in order, and the envelope built from it renders without
// fault over any range.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "effects/EnvelopeEffect.h"
#include "effects/EnvelopePoints.h"

namespace {

class Ones final : public tv::SampleSource {
 public:
  Ones() : SampleSource(8000, 2, 0x7FFFF) {}
  void read(int32_t* b, int32_t n) override {
    for (int32_t i = 0; i < 2 * n; ++i) b[i] = i % 2 ? INT32_MIN : 0x7FFFF;
    pos_ += n;
  }
  int32_t position() override { return pos_; }
  int32_t length() override { return 1 << 20; }
  void seek(int32_t f) override { pos_ = f; }

 private:
  int32_t pos_ = 0;
};

void check(const tv::EnvelopePoints& p, uint32_t total) {
  if (p.size() < 2 || p.size() > tv::kMaxEnvelopePoints) __builtin_trap();
  for (size_t i = 1; i < p.size(); ++i)
    if (p[i].position < p[i - 1].position) __builtin_trap();
  tv::EnvelopeEffect fx(tv::EnvelopeKind::Envelope, p);
  fx.setRange(7, static_cast<int32_t>(7 + total));
  const tv::Splice s = fx.splice(1 << 20);
  if (s.outEnd < s.start || s.outEnd > s.inEnd) __builtin_trap();
  tv::SourceRef stream = fx.build(tv::makeSource<Ones>());
  stream->seek(s.start);
  std::vector<int32_t> buffer(2 * 4096);
  for (int64_t left = s.outEnd - s.start; left > 0; left -= 4096) stream->read(buffer.data(), left < 4096 ? static_cast<int32_t>(left) : 4096);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const uint32_t total = size >= 2 ? (uint32_t{data[0]} << 8 | data[1]) * 3 : 255;
  if (auto p = tv::parseEnvelopeBytes(bytes)) check(*p, total);
  if (auto p = tv::parsePointsText(bytes)) check(*p, total);
  return 0;
}
