/*
 * DialogicSource decodes codes as they are asked for, keeping the logical frame position apart
 * from nextCode_, the code that the file pointer and any pending low nibble stand at, so a read
 * that follows the last one continues without seeking. DialogicSink encodes each sample and packs
 * codes in pairs, holding an unpaired code until the next write.
 */
#include "formats/DialogicStream.h"

#include <algorithm>
#include <cstring>

#include "core/Int.h"
#include "formats/RawCodecs.h"

namespace tv {

DialogicSource::DialogicSource(File file, int32_t rate)
    : SampleSource(rate, 1, rawCodecPeakBound(kRawDialogic)), file_(std::move(file)) {
  if (!file_.isOpen()) status = kSourceCannotOpen;
}

// A negative file size counts as empty; two codes per byte, capped at INT32_MAX.
int32_t DialogicSource::length() {
  const int64_t size = std::max<int64_t>(0, file_.size());
  return static_cast<int32_t>(std::min<int64_t>(size * 2, INT32_MAX));
}

void DialogicSource::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  int64_t p = pos_;
  int64_t done = 0;
  // Frames before the start read as silence: at position -3, a read of 5 gives three zeros, then
  // codes 0 and 1.
  if (p < 0) {
    const int64_t z = std::min<int64_t>(count, -p);
    std::memset(buffer, 0, sizeof(int32_t) * static_cast<size_t>(z));
    done += z;
    p += z;
  }
  const int64_t len = done < count ? length() : 0;
  while (done < count && p < len && status == kSourceReady) {
    if (nextCode_ != p) {
      // Jumped: restart at the byte holding code p (its low nibble when p is odd).
      pendingLow_ = -1;
      file_.seek(p / 2);
      nextCode_ = p & ~int64_t{1};
      if (p & 1) {
        uint8_t b = 0;
        if (file_.read(&b, 1) != 1) {
          nextCode_ = -1;
          status = kSourceReadError;
          break;
        }
        pendingLow_ = b & 15;
        nextCode_ = p;
      }
    }
    if (pendingLow_ >= 0) {
      buffer[done++] = codec_.decode(static_cast<uint8_t>(pendingLow_));
      pendingLow_ = -1;
      ++p;
      nextCode_ = p;
      continue;
    }
    // At most 2 × kFramesPerChunk codes per pass; 5 wanted codes read 3 bytes, and the sixth code
    // stays pending for the next read.
    const int64_t want = std::min<int64_t>({count - done, len - p, 2 * kFramesPerChunk});
    bytes_.resize(static_cast<size_t>((want + 1) / 2));
    const size_t got = file_.read(bytes_.data(), bytes_.size());
    if (got == 0) {  // the file shrank under us, or a read error
      nextCode_ = -1;
      status = kSourceReadError;
      break;
    }
    for (size_t i = 0; i < got; ++i) {
      buffer[done++] = codec_.decode(static_cast<uint8_t>(bytes_[i] >> 4));
      ++p;
      if (done < count && p < len) {
        buffer[done++] = codec_.decode(static_cast<uint8_t>(bytes_[i] & 15));
        ++p;
      } else {
        pendingLow_ = bytes_[i] & 15;  // an odd count keeps the second code for the next read
      }
    }
    nextCode_ = p;
  }
  // Past the end or after a read error the rest is zeros, and the position still moves by count.
  if (done < count) std::memset(buffer + done, 0, sizeof(int32_t) * static_cast<size_t>(count - done));
  pos_ = saturate32(static_cast<int64_t>(pos_) + count);
}

DialogicSink::DialogicSink(const std::string& path, int32_t rate) : SampleSink(rate, 1) {
  if (!file_.open(path, File::Mode::CreateAlways)) {
    status |= 1;
    failed_ = true;
  }
}

void DialogicSink::write(const int32_t* buffer, int32_t count) {
  if (count <= 0 || !usable() || finished_) return;
  bytes_.clear();
  bytes_.reserve(static_cast<size_t>(count) / 2 + 1);
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t code = codec_.encode(buffer[i]);
    // The first code of a pair becomes the high nibble; an odd count carries its last code into
    // the next write.
    if (pendingHigh_ < 0) {
      pendingHigh_ = code;
    } else {
      bytes_.push_back(static_cast<uint8_t>(pendingHigh_ << 4 | code));
      pendingHigh_ = -1;
    }
  }
  if (!file_.write(bytes_.data(), bytes_.size())) failed_ = true;
  framesWritten = saturate32(static_cast<int64_t>(framesWritten) + count);
}

bool DialogicSink::finish() {
  if (finished_) return !failed();
  finished_ = true;
  if (file_.isOpen() && !file_.close()) failed_ = true;
  return !failed();
}

}  // namespace tv
