#include "document/EditAlgorithms.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/File.h"
#include "core/Int.h"
#include "core/Path.h"
#include "document/Time.h"
#include "formats/AudioFile.h"
#include "formats/WavReader.h"
#include "store/AutoTrim.h"
#include "store/BlockStreams.h"
#include "store/SegmentGain.h"
#include "pipeline/Pump.h"

namespace tv {

const char* const kClipboardOutName = "_clipboard.wav";
const char* const kClipboardInName = "clipboard.wav";

namespace {

std::filesystem::path fsPath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

}  // namespace

TaskResult convertSound(Sound& sound, int32_t sampleRate, int channels, IProgress& progress) {
  if (sound.sampleRate == sampleRate && sound.channels == channels) return TaskResult::Done;
  SourceRef source = openBlockReader(sound);
  adaptFormat(source, sampleRate, channels);
  Sound converted;
  const TaskResult result = pumpIntoSound("Converting rate or channels...", converted, source, progress);
  if (result != TaskResult::Done) return result;
  assignSound(sound, converted);
  return TaskResult::Done;
}

int32_t pastedLength(const Sound& piece, int32_t targetRate) {
  return msToFrames(framesToMs(soundLength(piece), piece.sampleRate), targetRate);
}

TaskResult pasteSound(Sound& target, int32_t start, int32_t end, const Sound& piece, IProgress& progress) {
  Sound copy(piece);
  const TaskResult result = convertSound(copy, target.sampleRate, target.channels, progress);
  if (result != TaskResult::Done) return result;
  return replaceRange(target, start, end, copy) ? TaskResult::Done : TaskResult::Failed;
}

MixGains mixGains(int32_t volume, int32_t pan) {
  const int64_t v = clamp64(volume, 0, 100), a = clamp64(pan, 0, 100);
  MixGains g;
  g.left = static_cast<int32_t>((100 - a) * v * UNITY_GAIN / 5000);
  g.right = static_cast<int32_t>(a * v * UNITY_GAIN / 5000);
  return g;
}

TaskResult mixInto(Sound& target, int32_t start, int32_t end, const Sound& piece, const MixParams& params,
            const std::string& title, IProgress& progress, int32_t* mixedFrames) {
  if (mixedFrames) *mixedFrames = 0;
  if (end < start) return TaskResult::Done;
  Sound x(piece);
  TaskResult result = convertSound(x, target.sampleRate, target.channels, progress);
  if (result != TaskResult::Done) return result;
  const int64_t f = soundLength(x);
  const int64_t range = int64_t{end} - start;

  // The document's side of the mix, and the part of the document it replaces.
  int64_t mixEnd;        // m: the mix covers [start, m)
  int64_t replaceEnd;    // the range of the document the result takes the place of
  int64_t fade = 0;
  Sound base(target.sampleRate, target.channels);
  if (f <= range) {
    mixEnd = replaceEnd = start + f;
  } else if (params.mode == kLengthenDocument) {
    // The document grows by the excess, as silence after the selection, but only in the result:
    // a cancel leaves it as it was.
    mixEnd = start + f;
    replaceEnd = end;
  } else if (params.mode == kMixOver) {
    mixEnd = replaceEnd = start + f;
  } else {
    mixEnd = replaceEnd = end;
    fade = params.fadeFrames;
  }
  if (mixEnd > std::numeric_limits<int32_t>::max()) return TaskResult::Failed;
  const int64_t total = mixEnd - start;
  if (total <= 0) return TaskResult::Done;
  fade = clamp64(fade, 0, total);
  if (!copyRange(target, base, start, static_cast<int32_t>(replaceEnd))) return TaskResult::Failed;
  if (replaceEnd < mixEnd && !insertSilence(base, soundLength(base), static_cast<int32_t>(mixEnd - replaceEnd)))
    return TaskResult::Failed;

  const MixGains gains = mixGains(params.volume, params.pan);
  const int channels = target.channels;
  SourceRef docReader = openBlockReader(base);
  SourceRef pieceReader = openBlockReader(x);
  Sound mixed;
  SinkRef writer = openBlockWriter(mixed, target.sampleRate, channels);
  if (docReader->status != kSourceReady || pieceReader->status != kSourceReady || !writer->usable()) return TaskResult::Failed;
  progress.setTitle(title);
  std::vector<int32_t> a(static_cast<size_t>(kFramesPerChunk) * channels), b(a.size());
  int64_t done = 0;
  while (done < total) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(kFramesPerChunk, total - done));
    docReader->read(a.data(), n);
    pieceReader->read(b.data(), n);
    for (int32_t i = 0; i < n; ++i) {
      const int64_t frame = done + i;
      const int64_t left = total - frame;  // frames left in the range, this one included
      for (int c = 0; c < channels; ++c) {
        const size_t k = static_cast<size_t>(i) * channels + c;
        // Stereo: channel 0 left, 1 right; mono: the frame stream's samples alternate.
        const bool even = channels == 2 ? c == 0 : (frame & 1) == 0;
        int64_t gain = even ? gains.left : gains.right;
        int64_t added;
        if (left <= fade) {
          // The fade falls linearly over its F frames, gain × frames left / F, to nothing at the
          // end of the range; full fixed-point products.
          added = (int64_t{b[k]} * (gain * left / fade)) >> 24;
        } else {
          added = (int64_t{b[k]} * (gain >> 15)) >> 9;
        }
        a[k] = saturate32(int64_t{a[k]} + added);
      }
    }
    writer->write(a.data(), n);
    done += n;
    progress.setProgress(static_cast<double>(done) / static_cast<double>(total));
    if (writer->failed()) return TaskResult::Failed;
    if (progress.pump()) return TaskResult::Cancelled;
  }
  if (!writer->finish() || writer->failed()) return TaskResult::Failed;
  writer.reset();
  if (!replaceRange(target, start, static_cast<int32_t>(replaceEnd), mixed)) return TaskResult::Failed;
  if (mixedFrames) *mixedFrames = static_cast<int32_t>(total);
  return TaskResult::Done;
}

FrameRange autoTrimRange(const Sound& sound, int32_t thresholdDb) {
  const TrimBounds b = autoTrimBounds(sound, thresholdDb);
  return FrameRange{b.start, b.end};
}

TaskResult autoSplitPieces(const Sound& sound, int32_t thresholdDb, int32_t minimumSilenceMs, IProgress& progress,
                    std::vector<FrameRange>& pieces) {
  pieces.clear();
  const int64_t length = soundLength(sound);
  const int channels = sound.channels;
  const int64_t w = clamp64(sound.sampleRate / 20, 20, kFramesPerChunk);
  const double threshold = thresholdLevelFactor(thresholdDb) * 131072.0;
  const int64_t gap = msToFrames(minimumSilenceMs, sound.sampleRate);
  SourceRef reader = openBlockReader(sound);
  if (reader->status != kSourceReady) return TaskResult::Failed;
  std::vector<int32_t> buffer(static_cast<size_t>(w * channels));
  bool open = false;
  int64_t pieceStart = 0, last = 0;
  auto close = [&] {
    const int64_t pieceEnd = std::min<int64_t>(last + 2 * w, length);
    if (pieceStart < pieceEnd) pieces.push_back({static_cast<int32_t>(pieceStart), static_cast<int32_t>(pieceEnd)});
    open = false;
  };
  for (int64_t d = 0; d < length; d += w) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(w, length - d));
    reader->read(buffer.data(), n);
    int64_t peak = 0;
    for (int64_t i = 0; i < int64_t{n} * channels; ++i) peak = std::max(peak, abs64(buffer[static_cast<size_t>(i)]));
    const bool loud = static_cast<double>(peak) > threshold;
    if (!open && loud) {
      open = true;
      pieceStart = std::max<int64_t>(0, d - w / 2);
      last = d;
    } else if (open && loud) {
      last = d;
    } else if (open && d - last >= gap) {
      close();
    }
    progress.setProgress(static_cast<double>(d + n) / static_cast<double>(length));
    if (progress.pump()) return TaskResult::Cancelled;
  }
  if (open) close();
  return TaskResult::Done;
}

std::string autoSplitPieceName(const std::string& documentName, int index) {
  const std::string name = fileNameOf(documentName);
  const std::string ext = extensionOf(name);
  return name.substr(0, name.size() - ext.size()) + " (" + std::to_string(index) + ")" + ext;
}

TaskResult saveSoundToFile(const std::string& path, const Sound& sound, const std::string& title, IProgress& progress) {
  const std::string name = fileNameOf(path);
  const std::string temp = path.substr(0, path.size() - name.size()) + "~tvsave~" + name;
  SinkRef sink = createAudioSink(temp, sound.sampleRate, sound.channels);
  if (!sink->usable()) return TaskResult::Failed;
  TaskResult result = pumpStream(title, openBlockReader(sound), sink, progress);
  if (result == TaskResult::Done && (!sink->finish() || sink->failed())) result = TaskResult::Failed;
  sink.reset();
  if (result == TaskResult::Done) {
    std::error_code ec;
    std::filesystem::rename(fsPath(temp), fsPath(path), ec);
    if (ec && fileExists(path) && removeFile(path)) {
      ec.clear();
      std::filesystem::rename(fsPath(temp), fsPath(path), ec);
    }
    if (ec) result = TaskResult::Failed;
  }
  if (result != TaskResult::Done) removeFile(temp);
  return result;
}

bool renderClipboardWave(const Sound& clip, const std::string& folder, std::vector<uint8_t>& bytes) {
  bytes.clear();
  const int64_t frames = soundLength(clip);
  if (frames <= 0) return false;
  if (44 + frames * clip.channels * 2 > kMaxClipboardWaveBytes) return false;
  const auto path = joinPath(folder, kClipboardOutName);
  if (!path) return false;
  HeadlessProgress progress;
  if (saveSoundToFile(*path, clip, "Sauvegarde dans le presse-papiers", progress) != TaskResult::Done) return false;
  File f;
  bool ok = f.open(*path, File::Mode::Read);
  const int64_t size = ok ? f.size() : -1;
  ok = ok && size > 0 && size <= kMaxClipboardWaveBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = f.read(bytes.data(), bytes.size()) == bytes.size();
  }
  f.close();
  removeFile(*path);
  if (!ok) bytes.clear();
  return ok;
}

TaskResult readClipboardWave(const std::vector<uint8_t>& bytes, const std::string& folder, Sound& out, IProgress& progress,
                      std::string* error) {
  const auto path = joinPath(folder, kClipboardInName);
  if (!path) return TaskResult::Failed;
  if (static_cast<int64_t>(bytes.size()) > kMaxClipboardWaveBytes) {
    if (error) *error = "Les données du presse-papiers sont trop volumineuses.";
    return TaskResult::Failed;
  }
  {
    File f;
    if (!f.open(*path, File::Mode::CreateAlways) || !f.write(bytes.data(), bytes.size()) || !f.close()) {
      if (error) *error = "Impossible d'écrire le fichier \"" + *path + "\".";
      return TaskResult::Failed;
    }
  }
  SourceRef source = OpenWavSource(*path);
  if (source->status != kSourceReady) {
    if (error) *error = sourceStatusMessage(source->status, *path);
    return TaskResult::Failed;
  }
  Sound loaded;
  const TaskResult result = pumpIntoSound("Chargement du Fichier Source Audio", loaded, source, progress);
  if (result == TaskResult::Done) assignSound(out, loaded);
  else if (result == TaskResult::Failed && error) *error = sourceStatusMessage(kSourceInvalidFormat, *path);
  return result;
}

}  // namespace tv
