// Headerless Dialogic ADPCM files (".vox"): two 4-bit codes per byte, high nibble first, always
// one channel, whatever channel count the settings name.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/File.h"
#include "formats/DialogicAdpcm.h"
#include "store/SampleStream.h"

namespace tv {

class DialogicSource : public SampleSource {
 public:
  DialogicSource(File file, int32_t rate);

  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return pos_; }
  // Two samples per byte of the file.
  int32_t length() override;
  // Moves the file pointer only: the decoder keeps its predictor and step, as the format has no
  // points to restart from.
  void seek(int32_t frame) override { pos_ = frame; }

 private:
  File file_;
  DialogicAdpcm codec_;
  int32_t pos_ = 0;
  int64_t nextCode_ = -1;  // index of the code the file pointer and pending nibble stand at
  int pendingLow_ = -1;    // low nibble of the last byte read, not yet decoded
  std::vector<uint8_t> bytes_;
};

class DialogicSink : public SampleSink {
 public:
  DialogicSink(const std::string& path, int32_t rate);
  ~DialogicSink() override { finish(); }

  void write(const int32_t* buffer, int32_t count) override;
  // A first nibble still waiting for its partner at the end is not written.
  bool finish() override;
  bool failed() const override { return failed_ || file_.failed(); }

 private:
  File file_;
  DialogicAdpcm codec_;
  int pendingHigh_ = -1;
  bool finished_ = false;
  bool failed_ = false;
  std::vector<uint8_t> bytes_;
};

}  // namespace tv
