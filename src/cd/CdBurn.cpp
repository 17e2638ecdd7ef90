#include "cd/CdBurn.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "cd/Mmc.h"
#include "pipeline/Pump.h"

namespace tv {

const char* const kNoFilesToWrite = "CD Write failed because there are no files to write.";
const char* const kBurnWriteFailed = "The CD could not be written: the drive refused the data.";

namespace {

constexpr int32_t kCdRate = 44100;

std::string trackCaption(size_t index) {
  char text[32];
  std::snprintf(text, sizeof text, "Burning Track %d", static_cast<int>(index + 1));
  return text;
}

// Ends a burn whose writing failed: the session is still closed so that what was written can be
// read, and the failure stands whatever the closing does.
BurnOutcome failAfterWriting(Recorder& recorder) {
  if (recorder.cancelled()) return {TaskResult::Cancelled, {}};
  recorder.closeSession();
  recorder.ejectIfAsked();
  return BurnOutcome::failed(kBurnWriteFailed);
}

BurnOutcome finish(Recorder& recorder) {
  if (!recorder.closeSession()) {
    if (recorder.cancelled()) return {TaskResult::Cancelled, {}};
    recorder.ejectIfAsked();
    return BurnOutcome::failed(kBurnWriteFailed);
  }
  recorder.ejectIfAsked();
  return {};
}

// The image's sectors as WRITE commands at the next addresses of the disc.
class DiscSectorSink final : public ISectorSink {
 public:
  DiscSectorSink(Recorder& recorder, uint32_t first) : recorder_(recorder), next_(first) {}
  bool writeSectors(const uint8_t* sectors, uint32_t count) override {
    if (!recorder_.write(next_, count, sectors, kDataSectorBytes)) {
      failed_ = true;
      return false;
    }
    next_ += count;
    written_ += count;
    return true;
  }
  std::string failureMessage() const override { return kBurnWriteFailed; }
  uint64_t written() const { return written_; }
  bool failed() const { return failed_; }

 private:
  Recorder& recorder_;
  uint32_t next_;
  uint64_t written_ = 0;
  bool failed_ = false;
};

int16_t toCdSample(int32_t v) {
  const int32_t s = (v + 8) >> 4;
  return static_cast<int16_t>(std::clamp(s, -32768, 32767));
}

// One track: write parameters, next writable address, reservation, then the reserved sectors
// from the source, padded with silence to the end of the reservation.
TaskResult writeAudioTrack(Recorder& recorder, IProgress& progress, SampleSource& source) {
  const TaskResult failed = TaskResult::Failed;
  uint32_t lba = 0;
  if (!recorder.selectWriteParameters(TrackKind::Audio) || !recorder.nextWritableAddress(lba)) return failed;
  const int64_t frames = source.length();
  const uint32_t reserved = reservedSectors(frames);
  if (!recorder.reserve(reserved)) return failed;
  source.seek(0);
  std::vector<int32_t> samples(size_t(kWriteSectors) * kFramesPerSector * 2);
  std::vector<uint8_t> block(size_t(kWriteSectors) * kSectorBytes);
  for (uint32_t done = 0; done < reserved;) {
    if (progress.pump()) return TaskResult::Cancelled;
    const uint32_t sectors = std::min<uint32_t>(kWriteSectors, reserved - done);
    const int64_t left = std::max<int64_t>(0, frames - int64_t(done) * kFramesPerSector);
    const int32_t take = static_cast<int32_t>(std::min<int64_t>(left, int64_t(sectors) * kFramesPerSector));
    std::fill(block.begin(), block.end(), 0);
    if (take > 0) {
      source.read(samples.data(), take);
      if (source.readStatus() != kSourceReady) return failed;
      for (int32_t i = 0; i < take * 2; ++i) {
        const uint16_t s = static_cast<uint16_t>(toCdSample(samples[size_t(i)]));
        block[size_t(i) * 2] = static_cast<uint8_t>(s);
        block[size_t(i) * 2 + 1] = static_cast<uint8_t>(s >> 8);
      }
    }
    if (!recorder.write(lba + done, sectors, block.data(), kSectorBytes)) return failed;
    done += sectors;
    progress.setProgress(double(done) / reserved);
  }
  return recorder.flushCache() ? TaskResult::Done : failed;
}

}  // namespace

std::string minutesAndSeconds(int64_t ms) {
  const int64_t seconds = ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02d", static_cast<long long>(seconds / 60), static_cast<int>(seconds % 60));
  return text;
}

std::string audioCapacityMessage(int64_t capacityMs, int64_t wantedMs) {
  return "The CD has a capacity of " + minutesAndSeconds(capacityMs) + " minutes and you are trying to write " +
         minutesAndSeconds(wantedMs) + " minutes. Please insert a larger capacity CD or try fewer tracks.";
}

std::string dataCapacityMessage(uint64_t capacitySectors, uint64_t wantedSectors) {
  char text[256];
  std::snprintf(text, sizeof text,
                "The CD has a capacity of %4.2fMb and you are trying to write %4.2fMb. Please insert a larger "
                "capacity CD or try fewer tfiles.",
                double(capacitySectors) * kDataSectorBytes / 1048576.0,
                double(wantedSectors) * kDataSectorBytes / 1048576.0);
  return text;
}

uint32_t audioSectors(int64_t frames) {
  return static_cast<uint32_t>((std::max<int64_t>(frames, 0) + kFramesPerSector - 1) / kFramesPerSector);
}
uint32_t reservedSectors(int64_t frames) { return std::max<uint32_t>(audioSectors(frames), kMinTrackSectors); }

BurnOutcome burnAudioCd(ICdDrives& drives, IProgress& progress, const Pause& pause, const RecorderSettings& settings,
                        std::vector<SourceRef> tracks) {
  progress.setTitle("Recording CD Audio");
  std::unique_ptr<IScsiDevice> drive = drives.open(settings.drive);
  if (!drive) return BurnOutcome::failed(kDriveNotAccessible);
  Recorder recorder(*drive, progress, pause, settings);
  BurnOutcome checked = recorder.checkDriveAndDisc();
  if (checked.result != TaskResult::Done) return checked;

  int64_t totalMs = 0;
  for (SourceRef& source : tracks) {
    if (source->status != kSourceReady) return BurnOutcome::failed(kBurnWriteFailed);
    adaptFormat(source, kCdRate, 2);
    limitPeak(source, kPeakCeiling);
    if (source->status != kSourceReady || source->sampleRate != kCdRate || source->channels != 2)
      return BurnOutcome::failed(kBurnWriteFailed);
    totalMs += int64_t(source->length()) * 1000 / kCdRate;
  }
  const int64_t capacityMs = int64_t(recorder.disc().capacitySeconds) * 1000;
  if (!settings.overburn && totalMs > capacityMs) {
    recorder.ejectIfAsked();
    return BurnOutcome::failed(audioCapacityMessage(capacityMs, totalMs));
  }
  for (size_t i = 0; i < tracks.size(); ++i) {
    progress.setText(0, trackCaption(i));
    progress.setProgress(0);
    if (progress.pump()) return {TaskResult::Cancelled, {}};
    const TaskResult written = writeAudioTrack(recorder, progress, *tracks[i]);
    if (written == TaskResult::Cancelled) return {TaskResult::Cancelled, {}};
    if (written == TaskResult::Failed) return failAfterWriting(recorder);
  }
  return finish(recorder);
}

BurnOutcome burnDataCd(ICdDrives& drives, IProgress& progress, const Pause& pause, const RecorderSettings& settings,
                       IDataImage& image) {
  progress.setTitle("Writing CD Data");
  if (image.empty()) return BurnOutcome::failed(kNoFilesToWrite);
  std::unique_ptr<IScsiDevice> drive = drives.open(settings.drive);
  if (!drive) return BurnOutcome::failed(kDriveNotAccessible);
  Recorder recorder(*drive, progress, pause, settings);
  BurnOutcome checked = recorder.checkDriveAndDisc();
  if (checked.result != TaskResult::Done) return checked;
  uint32_t first = 0;
  if (!recorder.nextWritableAddress(first))
    return recorder.cancelled() ? BurnOutcome{TaskResult::Cancelled, {}} : BurnOutcome::failed(kBurnWriteFailed);
  std::string message;
  if (!image.layout(first, message)) return BurnOutcome::failed(message);
  const uint64_t total = image.sectorCount();
  const uint64_t capacity = uint64_t(recorder.disc().capacitySeconds) * kSectorsPerSecond;
  const uint64_t room = capacity > first ? capacity - first : 0;
  if (!settings.overburn && total > room) {
    recorder.ejectIfAsked();
    return BurnOutcome::failed(dataCapacityMessage(room, total));
  }
  progress.setText(0, "Starting the Write");
  uint32_t at = 0;
  if (!recorder.selectWriteParameters(TrackKind::Data) || !recorder.nextWritableAddress(at) || at != first)
    return recorder.cancelled() ? BurnOutcome{TaskResult::Cancelled, {}} : BurnOutcome::failed(kBurnWriteFailed);
  DiscSectorSink sink(recorder, first);
  const TaskResult written = image.write(sink, progress, message);
  if (written == TaskResult::Cancelled || recorder.cancelled()) return {TaskResult::Cancelled, {}};
  if (written != TaskResult::Done || sink.written() != total) {
    BurnOutcome failed = failAfterWriting(recorder);
    if (!sink.failed() && !message.empty()) failed.message = message;  // the image's own reason (a changed file)
    return failed;
  }
  if (!recorder.flushCache()) return failAfterWriting(recorder);
  return finish(recorder);
}

namespace {

class IsoDataImage final : public IDataImage {
 public:
  IsoDataImage(std::vector<std::string> paths, std::string label, const IIsoClock& clock) : clock_(clock) {
    request_.paths = std::move(paths);
    request_.label = std::move(label);
  }
  bool empty() const override { return request_.paths.empty(); }
  bool layout(uint32_t firstSector, std::string& message) override {
    request_.firstSector = firstSector;
    if (layout_.build(request_, clock_, message) == IsoBuildStatus::Ok) return true;
    if (request_.paths.empty()) message = kNoFilesToWrite;
    return false;
  }
  uint32_t sectorCount() const override { return layout_.totalSectors(); }
  TaskResult write(ISectorSink& sink, IProgress& progress, std::string& message) override {
    return writeIsoImage(layout_, sink, progress, message);
  }

 private:
  IsoRequest request_;
  IsoLayout layout_;
  const IIsoClock& clock_;
};

}  // namespace

std::unique_ptr<IDataImage> isoDataImage(std::vector<std::string> paths, std::string label, const IIsoClock& clock) {
  return std::make_unique<IsoDataImage>(std::move(paths), std::move(label), clock);
}

}  // namespace tv
