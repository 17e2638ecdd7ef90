#include "cd/CdRead.h"

#include <algorithm>
#include <vector>

#include "cd/Mmc.h"

namespace tv {

TaskResult readTableOfContents(IScsiDevice& drive, IProgress& progress, DiscRecord& disc) {
  disc = DiscRecord{};
  progress.setText(0, "Loading Table of Contents");
  progress.setText(1, "Please wait...");
  std::vector<uint8_t> buffer(kTocBufferBytes);
  ScsiOutcome outcome;
  ScsiWait w = runScsi(drive, progress, readTocCommand(buffer.data(), kTocBufferBytes, 1, false, kTocWaitMs), kTocWaitMs, outcome);
  if (w == ScsiWait::Cancelled) return TaskResult::Cancelled;
  if (w == ScsiWait::TimedOut || !outcome.ok()) return TaskResult::Failed;
  return parseToc(buffer.data(), std::min<size_t>(outcome.transferred, buffer.size()), disc) == TocStatus::Ok
             ? TaskResult::Done
             : TaskResult::Failed;
}

namespace {

// 2352-byte sectors of little-endian 16-bit stereo samples → internal samples, in sink-sized pieces.
void writeSectors(const uint8_t* bytes, int sectors, SampleSink& sink, std::vector<int32_t>& scratch) {
  constexpr int32_t kPiece = 8192;
  const int32_t frames = sectors * kFramesPerSector;
  for (int32_t done = 0; done < frames; done += kPiece) {
    const int32_t n = std::min(kPiece, frames - done);
    const uint8_t* at = bytes + static_cast<size_t>(done) * 4;
    for (int32_t i = 0; i < n * 2; ++i)
      scratch[static_cast<size_t>(i)] = static_cast<int16_t>(at[2 * i] | (at[2 * i + 1] << 8)) * 16;
    sink.write(scratch.data(), n);
  }
}

}  // namespace

TaskResult ripTrack(IScsiDevice& drive, IProgress& progress, const DiscRecord& disc, size_t index, SampleSink& sink) {
  if (index >= disc.tracks.size()) return TaskResult::Failed;
  const CdTrack& track = disc.tracks[index];
  progress.setText(0, "Loading " + track.name);
  progress.setText(1, "Ripping Digital Audio...");
  const int32_t total = track.sectors();
  if (total <= 0) return TaskResult::Failed;  // nothing to read: the track fails, the others go on

  // Two buffers: the drive fills one while the other is converted. Both outlive every command that
  // names them, because every path out of the loop below leaves no command outstanding.
  std::vector<uint8_t> buffers[2] = {std::vector<uint8_t>(size_t(kReadSectors) * kSectorBytes),
                                     std::vector<uint8_t>(size_t(kReadSectors) * kSectorBytes)};
  std::vector<int32_t> scratch(8192 * 2);
  int32_t next = 0;  // sectors of the track asked for so far
  int current = 0;
  auto startRead = [&](int which, int sectors) {
    return drive.start(readCdCommand(buffers[which].data(), static_cast<uint32_t>(track.start + next),
                                     static_cast<uint32_t>(sectors), kReadWaitMs));
  };
  int sectors = std::min(kFirstReadSectors, total);
  if (!startRead(current, sectors)) return TaskResult::Failed;
  next += sectors;
  for (;;) {
    ScsiOutcome outcome;
    ScsiWait w = drive.wait(progress, kReadWaitMs, outcome);
    if (w != ScsiWait::Done) {
      drive.abortAndDrain();
      return w == ScsiWait::Cancelled ? TaskResult::Cancelled : TaskResult::Failed;
    }
    if (!outcome.ok() || outcome.transferred < uint32_t(sectors) * kSectorBytes) return TaskResult::Failed;
    const int filled = current, filledSectors = sectors;
    // The next read goes out before this one is converted.
    bool more = next < total;
    if (more) {
      current ^= 1;
      sectors = std::min(kReadSectors, total - next);
      if (!startRead(current, sectors)) return TaskResult::Failed;
      next += sectors;
    }
    writeSectors(buffers[filled].data(), filledSectors, sink, scratch);
    progress.setProgress(static_cast<double>(next) / total);
    if (sink.failed()) {
      if (more) drive.abortAndDrain();
      return TaskResult::Failed;
    }
    if (!more) return TaskResult::Done;
    if (progress.pump()) {
      // Cancel stops after the read under way.
      ScsiOutcome ignored;
      if (drive.wait(progress, kReadWaitMs, ignored) != ScsiWait::Done) drive.abortAndDrain();
      return TaskResult::Cancelled;
    }
  }
}

}  // namespace tv
