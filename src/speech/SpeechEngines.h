// The system's speech engines as the text-to-speech command sees them: the names of the SAPI 5
// voices and of the SAPI 4 engines, and one call per generation that speaks a text into a WAV file
// with progress and Cancel. The Win32 implementation drives COM (speech/win32/); the tests and the
// editor's test build put a voice of their own in its place.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "core/TaskResult.h"

namespace tv {

// Why a synthesis failed, which chooses the message the command shows.
enum class SpeakFailure {
  None,
  NoEngine,  // no voice object, no voice token, a voice that cannot be chosen, no SAPI 4 engine
  Output,    // the output file could not be bound or written
  Speak,     // the engine refused the text or stopped without finishing it
};

struct SpeakOutcome {
  TaskResult result = TaskResult::Failed;
  SpeakFailure failure = SpeakFailure::None;
};

class ISpeechEngines {
 public:
  virtual ~ISpeechEngines() = default;
  // SAPI 5 voice names in the voice category's order.
  virtual std::vector<std::string> sapi5Voices() = 0;
  // SAPI 4 engine names in their enumerator's order (none where no enumerator exists).
  virtual std::vector<std::string> sapi4Engines() = 0;
  // Speaks `text` (8-bit, as typed) into a new WAV file at `path` (replacing any): Done when the
  // engine finished, Cancelled when the user cancelled (the file is then incomplete), Failed with
  // the reason otherwise. Progress stays within 0 … 1.
  virtual SpeakOutcome speak5(int voice, const std::string& text, const std::string& path, IProgress& progress) = 0;
  virtual SpeakOutcome speak4(int engine, const std::string& text, const std::string& path, IProgress& progress) = 0;
};

// The system's engines: SAPI 5 (and SAPI 4 where its enumerator exists) on Windows, none natively.
std::unique_ptr<ISpeechEngines> systemSpeechEngines();
// The engines the editor uses: the system's, unless a program installed another source (the
// editor's test build installs a voice of its own; the shipping editor installs nothing).
using SpeechEnginesFactory = std::unique_ptr<ISpeechEngines> (*)();
void setSpeechEnginesFactory(SpeechEnginesFactory factory);
std::unique_ptr<ISpeechEngines> editorSpeechEngines();

// The output format asked of SAPI 5 voices: stream format index 22 (PCM, 22050 Hz, 16 bits, mono).
constexpr int kSapi5StreamFormat = 22;
constexpr int32_t kSpeechRate = 22050;
// The wave format of a SAPI 5 stream format index from 4 to 39 (PCM, four per rate: bit 0 stereo,
// bit 1 16 bits); false for the others.
struct SpeechWaveFormat {
  int32_t rate = 0;
  int channels = 0;
  int bits = 0;
};
bool sapiStreamWaveFormat(int index, SpeechWaveFormat& out);

// One entry of the dialog's voice list.
enum class SpeechApi { Sapi5, Sapi4 };
struct VoiceEntry {
  std::string name;  // SAPI 4 engines end in " (SAPI4)"
  SpeechApi api = SpeechApi::Sapi5;
  int number = 0;  // voice index (SAPI 5) or engine number (SAPI 4)
};

// The SAPI 5 voices in order, then the SAPI 4 engines with " (SAPI4)" appended.
std::vector<VoiceEntry> composeVoiceList(const std::vector<std::string>& sapi5, const std::vector<std::string>& sapi4);

// The list index to preselect for a stored one: a voice that is gone (index past the end) or a
// negative value falls back into the list; -1 when the list is empty.
int clampVoiceIndex(int32_t stored, size_t count);

// SAPI 5 progress at a word boundary: the word's character position over the text length, within
// 0 … 1 (0 for an empty text).
double wordProgress(uint64_t characterPosition, size_t textLength);

// SAPI 4 engines give no positions: the bar creeps towards the end by v ← v × x with
// x = 1 − 10 ÷ (length + 1), shown as 1 − v. x is kept within [0, 0.999] so that short texts
// (where the formula gives x ≤ 0) jump to the end instead of swinging outside 0 … 1.
class CreepingProgress {
 public:
  explicit CreepingProgress(size_t textLength);
  // The next fraction to show.
  double next();

 private:
  double v_ = 1.0;
  double x_ = 0.0;
};

}  // namespace tv
