// Streaming an image's sectors into a sink: descriptors and directories built on the fly, each
// file's data read exactly as long as the layout recorded it.
#include <algorithm>
#include <cstring>

#include "cd/IsoFiles.h"
#include "cd/IsoImage.h"
#include "cd/IsoRecords.h"
#include "core/File.h"
#include "core/Replacement.h"

namespace tv {
namespace {

// Gathers bytes into whole sectors and hands them to the sink a piece at a time.
class SectorStream {
 public:
  SectorStream(ISectorSink& sink, uint32_t maxSectors)
      : sink_(sink), buffer_(static_cast<size_t>(std::max<uint32_t>(1, maxSectors)) * kIsoSectorBytes) {}

  bool put(const uint8_t* data, size_t bytes) {
    while (bytes > 0) {
      const size_t n = std::min(bytes, buffer_.size() - used_);
      std::memcpy(buffer_.data() + used_, data, n);
      used_ += n;
      data += n;
      bytes -= n;
      if (used_ == buffer_.size() && !flush()) return false;
    }
    return true;
  }
  // Free room of the buffer, to read a file straight into it; then `advance`.
  uint8_t* room(size_t& bytes) {
    bytes = buffer_.size() - used_;
    return buffer_.data() + used_;
  }
  bool advance(size_t bytes) {
    used_ += bytes;
    return used_ < buffer_.size() || flush();
  }
  // Zeros up to the next sector boundary.
  bool padToSector() {
    const size_t partial = used_ % kIsoSectorBytes;
    if (partial == 0) return true;
    std::memset(buffer_.data() + used_, 0, kIsoSectorBytes - partial);
    return advance(kIsoSectorBytes - partial);
  }
  bool flush() {
    if (used_ == 0) return true;
    const bool ok = sink_.writeSectors(buffer_.data(), static_cast<uint32_t>(used_ / kIsoSectorBytes));
    used_ = 0;
    return ok;
  }

 private:
  ISectorSink& sink_;
  std::vector<uint8_t> buffer_;
  size_t used_ = 0;
};

bool sameState(const IsoNode& node) {
  IsoFileState now;
  return readFileState(node.source, now) && now.kind == IsoFileKind::File && now.size == node.size &&
         now.modifiedNs == node.modifiedNs;
}

std::string changedMessage(const IsoNode& node) {
  return "Le fichier « " + node.source +
         " » a changé (taille ou date) ou a disparu depuis la préparation de l'image : l'image n'a pas été écrite.";
}

class ImageWriter {
 public:
  ImageWriter(const IsoLayout& layout, ISectorSink& sink, IProgress& progress, std::string& message, uint32_t maxSectors)
      : l_(layout), sink_(sink), out_(sink, maxSectors), progress_(progress), message_(message) {}

  TaskResult run() {
    progress_.setProgress(0.05);
    if (progress_.pump()) return TaskResult::Cancelled;
    static const uint8_t zero[kIsoSectorBytes] = {};
    for (int i = 0; i < 16; ++i)
      if (!put(zero, kIsoSectorBytes)) return writeFailed();
    uint8_t sector[kIsoSectorBytes];
    for (int tree : {0, 1, -1}) {
      volumeDescriptor(l_, tree, sector);
      if (!put(sector, kIsoSectorBytes)) return writeFailed();
    }
    for (int tree : {0, 1}) {
      for (int f : l_.folders()) {
        const std::vector<uint8_t> extent = directoryExtent(l_.nodes(), f, tree);
        if (!put(extent.data(), extent.size())) return writeFailed();
        if (progress_.pump()) return TaskResult::Cancelled;
      }
    }
    for (int tree : {0, 1}) {
      const uint32_t half = l_.pathTableM(tree) - l_.pathTableL(tree);
      for (bool bigEndian : {false, true}) {
        std::vector<uint8_t> table = pathTable(l_, tree, bigEndian);
        table.resize(static_cast<size_t>(half) * kIsoSectorBytes, 0);
        if (!put(table.data(), table.size())) return writeFailed();
      }
    }
    progress_.setProgress(0.1);
    if (progress_.pump()) return TaskResult::Cancelled;
    for (int f : l_.files()) {
      if (TaskResult r = copyFile(l_.nodes()[f]); r != TaskResult::Done) return r;
    }
    if (!out_.flush()) return writeFailed();
    progress_.setProgress(1.0);
    return TaskResult::Done;
  }

 private:
  bool put(const uint8_t* data, size_t bytes) { return out_.put(data, bytes); }

  TaskResult writeFailed() {
    message_ = sink_.failureMessage();
    return TaskResult::Failed;
  }
  TaskResult failed(const std::string& text) {
    message_ = text;
    return TaskResult::Failed;
  }

  TaskResult copyFile(const IsoNode& node) {
    if (node.size == 0) return sameState(node) ? TaskResult::Done : failed(changedMessage(node));
    if (!sameState(node)) return failed(changedMessage(node));
    File in(node.source, File::Mode::Read);
    if (!in.isOpen()) return failed("Impossible d'ouvrir le fichier « " + node.source + " » pour l'image.");
    uint64_t left = node.size;
    while (left > 0) {
      size_t room = 0;
      uint8_t* at = out_.room(room);
      const size_t want = static_cast<size_t>(std::min<uint64_t>(left, room));
      const size_t got = in.read(at, want);
      if (got != want) {
        return failed(in.failed() ? "Erreur de lecture du fichier « " + node.source + " »."
                                  : changedMessage(node));  // shorter than recorded
      }
      left -= got;
      if (!out_.advance(got)) return writeFailed();
      done_ += got;
      if (l_.fileBytes() > 0) progress_.setProgress(0.1 + 0.9 * static_cast<double>(done_) / static_cast<double>(l_.fileBytes()));
      if (progress_.pump()) return TaskResult::Cancelled;
    }
    if (!out_.padToSector()) return writeFailed();
    in.close();
    // A file that grew or was rewritten while it was copied is no longer what the layout holds.
    if (!sameState(node)) return failed(changedMessage(node));
    return TaskResult::Done;
  }

  const IsoLayout& l_;
  ISectorSink& sink_;
  SectorStream out_;
  IProgress& progress_;
  std::string& message_;
  uint64_t done_ = 0;
};

class FileSectorSink final : public ISectorSink {
 public:
  FileSectorSink(File& file, const std::string& target) : file_(file), target_(target) {}
  bool writeSectors(const uint8_t* sectors, uint32_t count) override {
    return file_.write(sectors, static_cast<size_t>(count) * kIsoSectorBytes);
  }
  std::string failureMessage() const override {
    return "Erreur pendant l'écriture de l'image \"" + target_ + "\" : le disque est peut-être plein.";
  }

 private:
  File& file_;
  const std::string& target_;
};

}  // namespace

TaskResult writeIsoImage(const IsoLayout& layout, ISectorSink& sink, IProgress& progress, std::string& message,
                         const IsoWriteOptions& options) {
  return ImageWriter(layout, sink, progress, message, options.maxSectorsPerWrite).run();
}

TaskResult writeIsoFile(const IsoLayout& layout, const std::string& path, IProgress& progress, std::string& message) {
  const std::string cannotOpen = "Cannot open the ISO file to write \"" + path + "\".";
  Replacement replacement;
  if (replacement.begin(path) != ReplacementStatus::Ready) {
    message = cannotOpen;
    return TaskResult::Failed;
  }
  File file(replacement.temporaryPath(), File::Mode::CreateAlways);
  if (!file.isOpen()) {
    message = cannotOpen;
    return TaskResult::Failed;  // the temporary goes with `replacement`
  }
  FileSectorSink sink(file, path);
  IsoWriteOptions options;
  options.maxSectorsPerWrite = 128;  // 256 KiB per write: a file takes large pieces
  TaskResult result = writeIsoImage(layout, sink, progress, message, options);
  const bool closed = file.close();
  if (result == TaskResult::Done && (!closed || !replacement.commit())) {
    message = sink.failureMessage();
    result = TaskResult::Failed;
  }
  return result;  // unless committed, the temporary is removed with `replacement`
}

}  // namespace tv
