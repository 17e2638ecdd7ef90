#include "formats/PcmFileStream.h"

#include <algorithm>
#include <cstring>

#include "core/Int.h"
#include "formats/RawCodecs.h"

namespace tv {

namespace {

void zeroFrames(int32_t* buffer, int64_t frames, int channels) {
  if (frames > 0) std::memset(buffer, 0, sizeof(int32_t) * static_cast<size_t>(frames) * channels);
}

}  // namespace

PcmFileSource::PcmFileSource(File file, int codec, int32_t rate, int channelCount, int64_t dataStart,
                             int64_t dataBytes, int32_t peak)
    : SampleSource(rate, channelCount, peak),
      file_(std::move(file)),
      codec_(codec),
      bytesPerFrame_(std::max(1, rawCodecBytesPerSample(codec)) * channels),
      dataStart_(std::max<int64_t>(0, dataStart)),
      fixedFrames_(-1) {
  if (!file_.isOpen()) {
    status = kSourceCannotOpen;
    return;
  }
  if (rawCodecBytesPerSample(codec) == 0) status = kSourceInvalidFormat;
  if (dataBytes >= 0) {
    const int64_t held = std::max<int64_t>(0, file_.size() - dataStart_);
    fixedFrames_ = std::min(dataBytes, held) / bytesPerFrame_;
  }
}

int64_t PcmFileSource::framesInFile() {
  if (fixedFrames_ >= 0) return fixedFrames_;
  return std::max<int64_t>(0, file_.size() - dataStart_) / bytesPerFrame_;
}

int32_t PcmFileSource::length() { return static_cast<int32_t>(std::min<int64_t>(framesInFile(), INT32_MAX)); }

void PcmFileSource::read(int32_t* buffer, int32_t count) {
  if (count <= 0) return;
  const int ch = channels;
  int64_t p = pos_;
  int64_t done = 0;
  if (p < 0) {
    const int64_t z = std::min<int64_t>(count, -p);
    zeroFrames(buffer, z, ch);
    done += z;
    p += z;
  }
  const int64_t len = done < count ? length() : 0;
  while (done < count) {
    if (p >= len || status != kSourceReady) {
      zeroFrames(buffer + done * ch, count - done, ch);
      break;
    }
    const int64_t n = std::min<int64_t>({count - done, len - p, kFramesPerChunk});
    if (cursor_ != p) file_.seek(dataStart_ + p * bytesPerFrame_);
    bytes_.resize(static_cast<size_t>(n) * bytesPerFrame_);
    const size_t got = file_.read(bytes_.data(), bytes_.size());
    const int64_t frames = static_cast<int64_t>(got) / bytesPerFrame_;
    decodeRawSamples(codec_, bytes_.data(), buffer + done * ch, static_cast<size_t>(frames) * ch);
    zeroFrames(buffer + (done + frames) * ch, n - frames, ch);
    if (frames < n) status = kSourceReadError;  // the file shrank under us, or a read error
    cursor_ = static_cast<size_t>(frames) * bytesPerFrame_ == got ? p + frames : -1;
    done += n;
    p += n;
  }
  pos_ = saturate32(static_cast<int64_t>(pos_) + count);
}

PcmFileSink::PcmFileSink(const std::string& path, int codec, int32_t rate, int channelCount, PcmHeaderRoutine header)
    : SampleSink(rate, channelCount),
      codec_(codec),
      bytesPerFrame_(std::max(1, rawCodecBytesPerSample(codec)) * channels),
      header_(header) {
  if (rawCodecBytesPerSample(codec) == 0 || !file_.open(path, File::Mode::CreateAlways)) {
    status |= 1;
    failed_ = true;
    return;
  }
  if (header_) {
    headerSize_ = header_(file_, sampleRate, channels, 0, false);
    if (headerSize_ < 0) {
      status |= 1;
      failed_ = true;
      headerSize_ = 0;
    }
  }
}

void PcmFileSink::write(const int32_t* buffer, int32_t count) {
  if (count <= 0 || !usable() || finished_) return;
  const int ch = channels;
  for (int64_t done = 0; done < count;) {
    const int64_t n = std::min<int64_t>(count - done, kFramesPerChunk);
    bytes_.resize(static_cast<size_t>(n) * bytesPerFrame_);
    encodeRawSamples(codec_, buffer + done * ch, bytes_.data(), static_cast<size_t>(n) * ch);
    if (!file_.write(bytes_.data(), bytes_.size())) failed_ = true;
    done += n;
  }
  frames_ += count;
  framesWritten = saturate32(frames_);
}

void PcmFileSink::seek(int32_t frame) {
  if (!usable() || finished_ || frame < 0 || frame >= frames_) return;
  const int64_t end = headerSize_ + static_cast<int64_t>(frame) * bytesPerFrame_;
  if (!file_.truncate(end) || !file_.seek(end)) failed_ = true;
  frames_ = frame;
  framesWritten = frame;
}

bool PcmFileSink::finish() {
  if (finished_) return !failed();
  finished_ = true;
  if (!file_.isOpen()) return false;
  if (header_) {
    if (!file_.flush() || !file_.seek(0) || header_(file_, sampleRate, channels, frames_ * bytesPerFrame_, true) < 0)
      failed_ = true;
  }
  if (!file_.close()) failed_ = true;
  return !failed();
}

}  // namespace tv
