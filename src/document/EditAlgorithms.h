// The work behind the edit commands that goes beyond rebuilding segment chains: pasting with format
// conversion, mixing one sound into another, automatic trim from the peak files, automatic split
// at silences, saving a sound to a file, and the wave files exchanged with the system clipboard.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "document/EditDialogs.h"
#include "document/Selection.h"
#include "store/Sound.h"

namespace tv {

// Makes `sound` the given rate and channel count (nothing to do when it already is), through the
// copy loop under the title "Converting rate or channels...". Unless Done, `sound` is as it was.
TaskResult convertSound(Sound& sound, int32_t sampleRate, int channels, IProgress& progress);

// The pasted length in the target's frames: msToFrames(framesToMs(length, rate of piece), rate).
int32_t pastedLength(const Sound& piece, int32_t targetRate);

// Puts `piece` in place of [start, end) of `target`, converted to its format first when needed.
// `target` changes only when Done.
TaskResult pasteSound(Sound& target, int32_t start, int32_t end, const Sound& piece, IProgress& progress);

// Gains of the mixed-in sound in UNITY_GAIN units: left (100 − pan) × volume / 50, right
// pan × volume / 50 (volume 0 … 100, pan 0 … 100; at most twice unity).
struct MixGains {
  int32_t left = 0, right = 0;
};
MixGains mixGains(int32_t volume, int32_t pan);

// Mixes `piece` into [start, end) of `target` (see LongerSelectionMode for a piece longer than the
// range); the mix is rendered into a new block and replaces exactly the range it came from only
// when it is complete, so a cancel or failure changes nothing. `*mixedFrames` receives the
// length of the mixed range in the target.
TaskResult mixInto(Sound& target, int32_t start, int32_t end, const Sound& piece, const MixParams& params,
            const std::string& title, IProgress& progress, int32_t* mixedFrames = nullptr);

// The range automatic trim keeps, decided from the peak files alone with the threshold in dB below
// the loudest peak.
FrameRange autoTrimRange(const Sound& sound, int32_t thresholdDb);

// The pieces between silences: windows of rate / 20 frames, loud above 10^(dB / 20) × 131072,
// a piece ending when the sound stays quiet for `minimumSilenceMs`.
TaskResult autoSplitPieces(const Sound& sound, int32_t thresholdDb, int32_t minimumSilenceMs, IProgress& progress,
                    std::vector<FrameRange>& pieces);
// "%s (%d)%s": the file name without folder and extension, the piece number, the extension.
std::string autoSplitPieceName(const std::string& documentName, int index);

// Writes `sound` to `path` in the format its extension names, through a temporary file beside it
// that replaces the target only when complete.
TaskResult saveSoundToFile(const std::string& path, const Sound& sound, const std::string& title, IProgress& progress);

// The largest wave image handed to the system clipboard (and taken from it).
constexpr int64_t kMaxClipboardWaveBytes = int64_t{1} << 30;
extern const char* const kClipboardOutName;  // "_clipboard.wav"
extern const char* const kClipboardInName;   // "clipboard.wav"

// Saves `clip` as a 16-bit WAV "_clipboard.wav" in `folder`, reads the whole file into `bytes` and
// deletes it. False (nothing to give) when the clipboard is empty, too large or cannot be written.
bool renderClipboardWave(const Sound& clip, const std::string& folder, std::vector<uint8_t>& bytes);

// Writes wave bytes taken from the system clipboard to "clipboard.wav" in `folder` and reads them
// through the WAV reader, which checks every declared size. On Failed the message is in *error.
TaskResult readClipboardWave(const std::vector<uint8_t>& bytes, const std::string& folder, Sound& out, IProgress& progress,
                      std::string* error);

}  // namespace tv
