/*
 * Encodes audio into a compressed WAV file through a codec stream. The constructor opens the file
 * and writes a header with provisional 0xFFFFFFFF sizes. write turns the samples into 16-bit
 * little-endian PCM in a source buffer and passes them to the codec in block-aligned steps,
 * appending what comes out. finish flushes the codec, pads a last partial block with silence and
 * rewrites the header with the real sizes before closing. The destructor calls finish, and a
 * second call changes nothing.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/File.h"
#include "formats/ByteOrder.h"
#include "formats/CodecWavSource.h"
#include "formats/SampleCodecs.h"

namespace tv {

namespace {

constexpr uint32_t kProvisional = 0xFFFFFFFF;

class CodecWavSink final : public SampleSink {
 public:
  // Rate and channels come from the target format; a zero channel count is taken as mono both here
  // and in the stored record.
  CodecWavSink(const WavFormat& format, const std::string& path, std::unique_ptr<IWavCodec> codec)
      : SampleSink(static_cast<int32_t>(format.rate()), format.channels() ? format.channels() : 1),
        format_(format), codec_(std::move(codec)) {
    if (format_.channels() == 0) format_.setChannels(1);
    // cbSize counts the record's bytes past its fixed header, so it must match the record written
    // by writeHeader.
    format_.setCbSize(static_cast<uint16_t>(format_.recordSize() - kWavFormatHeaderSize));
    // 16-bit PCM: 2 bytes per channel, so stereo gives 4.
    frameBytes_ = int64_t{channels} * 2;
    // The source buffer holds kFramesPerChunk frames of PCM; the destination is sized by the
    // codec's bound for that many source bytes.
    const uint32_t srcBytes = static_cast<uint32_t>(frameBytes_ * kFramesPerChunk);
    const uint32_t dstBytes = codec_ ? codec_->destBytesFor(srcBytes) : 0;
    // Any failure sets status bit 0 and failed_, and write then returns at once; the buffers stay
    // empty.
    if (!codec_ || dstBytes == 0 || !file_.open(path, File::Mode::CreateAlways) || !writeHeader(kProvisional, kProvisional)) {
      status |= 1;
      failed_ = true;
      return;
    }
    src_.resize(srcBytes);
    dst_.resize(dstBytes);
  }
  ~CodecWavSink() override { finish(); }

  void write(const int32_t* in, int32_t count) override;
  bool finish() override;
  bool failed() const override { return failed_; }

 private:
  bool writeHeader(uint32_t riffSize, uint32_t dataSize);
  void convert(int flags);

  File file_;
  WavFormat format_;
  std::unique_ptr<IWavCodec> codec_;
  std::vector<uint8_t> src_, dst_;
  // Bytes of 16-bit PCM waiting at the front of src_ for the codec.
  uint32_t srcFill_ = 0;
  int64_t frameBytes_ = 2;
  // Encoded bytes written after the header, which finish stores as the data size.
  int64_t dataBytes_ = 0;
  bool start_ = true;
  bool failed_ = false;
  bool finished_ = false;
};

// Sizes are passed in so the same header serves as the provisional one and the final one; seeking
// to 0 lets finish overwrite the first.
bool CodecWavSink::writeHeader(uint32_t riffSize, uint32_t dataSize) {
  const size_t record = format_.recordSize();
  std::vector<uint8_t> h(20 + record + 8);
  std::memcpy(h.data(), "RIFF", 4);
  putLe32(&h[4], riffSize);
  std::memcpy(&h[8], "WAVEfmt ", 8);
  putLe32(&h[16], static_cast<uint32_t>(record));
  std::memcpy(&h[20], format_.bytes.data(), record);  // no pad byte, even when odd
  std::memcpy(&h[20 + record], "data", 4);
  putLe32(&h[24 + record], dataSize);
  return file_.seek(0) && file_.write(h.data(), h.size());
}

// The codec is told that a stream starts on the first conversion only.
void CodecWavSink::convert(int flags) {
  uint32_t used = 0, produced = 0;
  if (start_) flags |= IWavCodec::kStart;
  start_ = false;
  bool ok = codec_->convert(src_.data(), srcFill_, dst_.data(), static_cast<uint32_t>(dst_.size()), flags, &used, &produced);
  if (!ok) {
    // The codec refused the conversion: what it was given is lost, and the file with it. Some
    // codecs (Wine's G.711) also refuse the final flush when nothing is waiting; nothing is lost then.
    if (srcFill_ > 0) failed_ = true;
    // On a refusal all waiting input counts as used, so it is dropped rather than offered again.
    used = srcFill_;
  }
  // Counts the codec reports are held to the buffers, so the memmove and write below stay in
  // range.
  used = std::min(used, srcFill_);
  produced = std::min<uint32_t>(produced, static_cast<uint32_t>(dst_.size()));
  if (produced && !file_.write(dst_.data(), produced)) failed_ = true;
  dataBytes_ += produced;
  // Unused input moves to the front so the next fill appends after it.
  std::memmove(src_.data(), src_.data() + used, srcFill_ - used);
  srcFill_ -= used;
}

void CodecWavSink::write(const int32_t* in, int32_t count) {
  if (count <= 0 || finished_ || !usable() || failed_) return;
  // The frame count saturates rather than wraps.
  framesWritten = saturate32(int64_t{framesWritten} + count);
  int64_t samples = int64_t{count} * channels;
  while (samples > 0) {
    uint32_t room = static_cast<uint32_t>(src_.size()) - srcFill_;
    // Each sample takes 2 bytes, so the free room holds room / 2 samples.
    int64_t take = std::min<int64_t>(samples, room / 2);
    for (int64_t i = 0; i < take; ++i) putLe16(&src_[srcFill_ + 2 * i], static_cast<uint16_t>(toS16(in[i])));
    srcFill_ += static_cast<uint32_t>(take * 2);
    in += take;
    samples -= take;
    const uint32_t before = srcFill_;
    // kBlockAlign lets the codec leave a partial block in src_ for the next call.
    convert(IWavCodec::kBlockAlign);
    // A full buffer that the codec will not take from: the rest of the audio cannot be written.
    if (srcFill_ == before && srcFill_ == src_.size()) {
      failed_ = true;
      break;
    }
  }
}

bool CodecWavSink::finish() {
  // A later call gives the result of the first.
  if (finished_) return !failed_;
  finished_ = true;
  // A sink whose file never opened reports failure.
  if (!file_.isOpen()) return false;
  convert(IWavCodec::kEnd);
  // A block codec may keep a last partial block to itself even at the end: it is completed with
  // silence, so that no written frame is lost.
  if (srcFill_ > 0 && !failed_) {
    // The source bytes for one encoded block, or one frame when the codec gives none or more than
    // the buffer holds.
    uint32_t block = codec_->sourceBytesFor(format_.blockAlign());
    if (block == 0 || block > src_.size()) block = static_cast<uint32_t>(frameBytes_);
    // Rounds up to a whole block within the buffer: with blocks of 2040 bytes and 1000 waiting,
    // 1040 zero bytes are added.
    const uint32_t padded = std::min<uint32_t>(static_cast<uint32_t>(src_.size()), (srcFill_ + block - 1) / block * block);
    std::memset(src_.data() + srcFill_, 0, padded - srcFill_);
    srcFill_ = padded;
    convert(IWavCodec::kBlockAlign | IWavCodec::kEnd);
    // Anything still left after this last conversion is lost.
    if (srcFill_ > 0) failed_ = true;
  }
  const int64_t riff = int64_t{format_.cbSize()} + dataBytes_ + 38;
  // Sizes too large for 32 bits leave both header fields at 0xFFFFFFFF.
  uint32_t dataSize = riff > 0xFFFFFFFFll ? kProvisional : static_cast<uint32_t>(dataBytes_);
  uint32_t riffSize = riff > 0xFFFFFFFFll ? kProvisional : static_cast<uint32_t>(riff);
  if (!writeHeader(riffSize, dataSize)) failed_ = true;
  // A failed close also counts as a failed save.
  if (!file_.close()) failed_ = true;
  return !failed_;
}

}  // namespace

SinkRef makeCodecWavSink(const WavFormat& format, const std::string& path, std::unique_ptr<IWavCodec> codec) {
  return makeSink<CodecWavSink>(format, path, std::move(codec));
}

}  // namespace tv
