#include "store/PeakFile.h"

#include <algorithm>
#include <cstring>

namespace tv {

namespace {
// Groups per read: 16384 groups of a stereo block are 64 KiB, about 4 M frames.
constexpr int64_t kGroupsPerRead = 16384;
}  // namespace

bool PeakFileReader::open(BlockId block, int channels) {
  close();
  block_ = block;
  channels_ = channels > 0 ? channels : 1;
  zeros_.assign(static_cast<size_t>(channels_) * 2, 0);
  if (block == NO_BLOCK) return false;
  if (!file_.open(peakFilePath(block), File::Mode::Read)) return false;
  const int64_t size = file_.size();
  fileGroups_ = size > 0 ? size / (int64_t{channels_} * 2) : 0;
  return true;
}

void PeakFileReader::close() {
  file_.close();
  block_ = NO_BLOCK;
  fileGroups_ = 0;
  bufferFirst_ = 0;
  bufferCount_ = 0;
}

void PeakFileReader::fill(int64_t g) {
  const int64_t stride = int64_t{channels_} * 2;
  const int64_t n = std::min(kGroupsPerRead, fileGroups_ - g);
  buffer_.resize(static_cast<size_t>(kGroupsPerRead * stride));
  bufferFirst_ = g;
  bufferCount_ = 0;
  if (n <= 0 || !file_.seek(g * stride)) return;
  const size_t got = file_.read(buffer_.data(), static_cast<size_t>(n * stride));
  bytesRead_ += got;
  bufferCount_ = static_cast<int64_t>(got) / stride;
}

const uint8_t* PeakFileReader::group(int64_t g) {
  if (g < 0) return nullptr;
  if (!file_.isOpen() || g >= fileGroups_) return zeros_.data();
  if (g < bufferFirst_ || g >= bufferFirst_ + bufferCount_) fill(g);
  if (g >= bufferFirst_ + bufferCount_) return zeros_.data();  // a short read
  return buffer_.data() + (g - bufferFirst_) * channels_ * 2;
}

}  // namespace tv
