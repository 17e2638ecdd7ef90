// Headerless sample data in a file, read and written in one of the byte codings of the raw codec
// table (µ-law, A-law, 8-bit, 16-bit). The AIFF and AU readers and writers are these streams with
// a data offset and a header routine; a raw file is the same with neither.
#pragma once
#include <cstdint>
#include <vector>

#include "core/File.h"
#include "store/SampleStream.h"

namespace tv {

class PcmFileSource : public SampleSource {
 public:
  // `file` is open; the audio starts at dataStart. dataBytes < 0 means the size is unknown and the
  // audio runs to the end of the file, measured again at each request (a file still growing is
  // read as far as it goes). A declared size is never trusted beyond what the file holds.
  PcmFileSource(File file, int codec, int32_t rate, int channels, int64_t dataStart, int64_t dataBytes,
                int32_t peak);

  void read(int32_t* buffer, int32_t count) override;
  int32_t position() override { return pos_; }
  int32_t length() override;
  void seek(int32_t frame) override { pos_ = frame; }

 private:
  int64_t framesInFile();

  File file_;
  int codec_;
  int bytesPerFrame_;
  int64_t dataStart_;
  int64_t fixedFrames_;    // -1: unknown, measured per request
  int32_t pos_ = 0;
  int64_t cursor_ = -1;    // frame the file pointer stands at; -1 unknown
  std::vector<uint8_t> bytes_;
};

// Writes a header (provisional while writing, final at completion) at the start of the file and
// returns its size, or a negative value if it could not be written. Raw files have none.
using PcmHeaderRoutine = int64_t (*)(File& file, int32_t rate, int channels, int64_t dataBytes, bool final);

class PcmFileSink : public SampleSink {
 public:
  // Creates (or empties) the file. A file that cannot be created leaves the sink unusable.
  PcmFileSink(const std::string& path, int codec, int32_t rate, int channels, PcmHeaderRoutine header);
  ~PcmFileSink() override { finish(); }

  void write(const int32_t* buffer, int32_t count) override;
  // Moving back cuts the file there, so the completed file ends at the last write position.
  void seek(int32_t frame) override;
  bool finish() override;
  bool failed() const override { return failed_ || file_.failed(); }

 private:
  File file_;
  int codec_;
  int bytesPerFrame_;
  PcmHeaderRoutine header_;
  int64_t headerSize_ = 0;
  int64_t frames_ = 0;
  bool finished_ = false;
  bool failed_ = false;
  std::vector<uint8_t> bytes_;
};

}  // namespace tv
