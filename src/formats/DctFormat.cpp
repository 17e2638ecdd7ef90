/*
 * Reads the DCT header field by field to find where the embedded WAV lies, then copies that WAV to
 * a temporary file. parseDctLayout drives a DctCursor whose failures are sticky, so reads can be
 * chained and ok() tested only at chosen points; each refusal carries its message in the returned
 * layout. ExtractDct parses, seeks to the audio offset and copies block by block, reporting
 * progress and checking for Cancel after each block.
 */
#include "formats/DctFormat.h"

#include <algorithm>
#include <vector>

#include "formats/ByteOrder.h"

namespace tv {

namespace {

// Flag bits: encryption is refused only from version 2 on, and the attachments block is read only
// when its bit is set.
constexpr uint32_t kDctEncrypted = 0x2;
constexpr uint32_t kDctAttachments = 0x4;
constexpr int kDctTextFields = 11;
constexpr size_t kDctCopyBlock = 32768;

const char* const kDctLoadError = "DCT File load error";
const char* const kDctCorrupt = "DCT File is corrupt";
const char* const kDctNotesError = "Unable to load dct file because of file corruption (notes error).";
const char* const kDctAttachmentError = "Unable to load dct file because of file corruption (attachment too large).";
const char* const kDctZeroChannels =
    "Unable to load dct file because of file corruption (zero channels error). Please ask the dictator to send it "
    "again.";
const char* const kDctEncryptedMessage = "You cannot load encrypted files with this software.";

// Reads fields front to back; any short read or skip past the end is corruption.
class DctCursor {
 public:
  // Positions count from 0, so the file must stand at its start when the cursor is made;
  // parseDctLayout seeks to 0 first.
  DctCursor(File& file, int64_t size) : file_(file), size_(size) {}
  bool ok() const { return ok_; }
  int64_t position() const { return pos_; }

  // Callers pass 1, 2 or 4. After the first failure every read returns 0 without touching the
  // file.
  uint32_t read(size_t bytes) {
    uint8_t b[4] = {};
    if (!ok_ || file_.read(b, bytes) != bytes) {
      ok_ = false;
      return 0;
    }
    pos_ += static_cast<int64_t>(bytes);
    return bytes == 1 ? b[0] : bytes == 2 ? le16(b) : le32(b);
  }
  // A skip may end exactly at the end of the file: with size 100 at position 90, skipping 10
  // succeeds and skipping 11 fails.
  void skip(int64_t bytes) {
    if (!ok_ || bytes > size_ - pos_ || !file_.seek(pos_ + bytes)) {
      ok_ = false;
      return;
    }
    pos_ += bytes;
  }

 private:
  File& file_;
  int64_t size_;
  int64_t pos_ = 0;
  bool ok_ = true;
};

DctLayout refuse(const char* message) {
  DctLayout layout;
  layout.message = message;
  return layout;
}

}  // namespace

DctLayout parseDctLayout(File& file) {
  const int64_t size = file.size();
  if (size < 0 || !file.seek(0)) return refuse(kDctCorrupt);
  DctCursor in(file, size);
  const uint32_t version = in.read(2);
  if (!in.ok()) return refuse(kDctCorrupt);
  if (version >= 4) return refuse(kDctLoadError);
  const uint32_t totalSize = in.read(4);
  // The stored total must equal the real size; the comparison is done in 64 bits, so a file of 4
  // GiB or more never matches.
  if (!in.ok() || totalSize != static_cast<uint64_t>(size)) return refuse(kDctCorrupt);
  const uint32_t flags = in.read(4);
  if (!in.ok()) return refuse(kDctCorrupt);
  if (version >= 2 && (flags & kDctEncrypted)) return refuse(kDctEncryptedMessage);
  in.skip(8);
  if (version == 3) {
    const uint32_t n = in.read(4);
    if (in.ok() && n >= totalSize) return refuse(kDctCorrupt);
    in.skip(n);
  }
  in.skip(4);
  for (int i = 0; i < kDctTextFields; ++i) in.skip(in.read(1));
  in.skip(1);
  const uint32_t notes = in.read(4);
  if (!in.ok()) return refuse(kDctCorrupt);
  // A notes size within the total but past the end is caught by the failing skip and reported as
  // corruption further on.
  if (notes > totalSize) return refuse(kDctNotesError);
  in.skip(notes);
  if (flags & kDctAttachments) {
    const uint32_t count = in.read(1);
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
      in.skip(in.read(1));
      const uint32_t bytes = in.read(4);
      if (in.ok() && bytes > totalSize) return refuse(kDctAttachmentError);
      in.skip(bytes);
    }
  }
  DctLayout layout;
  layout.version = static_cast<int>(version);
  if (version >= 1) {
    const uint32_t channels = in.read(1);
    if (in.ok() && channels == 0) return refuse(kDctZeroChannels);
    layout.audioSize = in.read(4);
    // The audio must fit in what is left: with a 1000-byte file and the header ending at 200, a
    // size of 800 passes and 801 is refused.
    if (!in.ok() || layout.audioSize > size - in.position()) return refuse(kDctCorrupt);
  } else {
    // Version 0 reads nothing after the header, so this is where any earlier failure is caught.
    if (!in.ok()) return refuse(kDctCorrupt);
    layout.audioSize = size - in.position();
  }
  layout.audioOffset = in.position();
  layout.valid = true;
  return layout;
}

TaskResult ExtractDct(const std::string& src, const std::string& tmp, IProgress& progress, std::string* error) {
  progress.setText(0, "Loading DCT file");
  progress.setText(1, src);
  File in;
  if (!in.open(src, File::Mode::Read)) {
    if (error) *error = "Cannot open the file \"" + src + "\". Check it exists and you have read access.";
    return TaskResult::Failed;
  }
  progress.setProgress(0.03);
  const DctLayout layout = parseDctLayout(in);
  if (!layout.valid) {
    if (error) *error = layout.message;
    return TaskResult::Failed;
  }
  progress.setProgress(0.06);
  File out;
  if (!in.seek(layout.audioOffset) || !out.open(tmp, File::Mode::CreateAlways)) {
    if (error) *error = "Impossible de créer le fichier temporaire \"" + tmp + "\".";
    return TaskResult::Failed;
  }
  std::vector<uint8_t> block(kDctCopyBlock);
  // Each block moves progress up from 0.1 by its share of the audio; the max of 1 avoids dividing
  // by zero when the audio is empty, and then no block is copied. With 327680 audio bytes the step
  // is 0.1, so progress reaches 1.0 at the ninth block and stays there.
  const double step = static_cast<double>(kDctCopyBlock) / static_cast<double>(std::max<int64_t>(layout.audioSize, 1));
  double fraction = 0.1;
  int64_t left = layout.audioSize;
  progress.setProgress(fraction);
  while (left > 0) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(left, kDctCopyBlock));
    const size_t got = in.read(block.data(), want);
    // The bytes read are written before a short read is judged, so a partial last block still
    // reaches the temporary file.
    if (got > 0 && !out.write(block.data(), got)) {
      if (error) *error = "Erreur pendant l'écriture du fichier temporaire \"" + tmp + "\" : le disque est peut-être plein.";
      return TaskResult::Failed;
    }
    if (got < want) {
      if (error) *error = kDctCorrupt;  // the file shrank under us, or could not be read
      return TaskResult::Failed;
    }
    left -= static_cast<int64_t>(got);
    fraction = std::min(1.0, fraction + step);
    progress.setProgress(fraction);
    if (progress.pump()) return TaskResult::Cancelled;
  }
  if (!out.close()) {
    if (error) *error = "Erreur pendant l'écriture du fichier temporaire \"" + tmp + "\" : le disque est peut-être plein.";
    return TaskResult::Failed;
  }
  return TaskResult::Done;
}

}  // namespace tv
