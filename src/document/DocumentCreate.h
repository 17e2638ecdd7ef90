// Making documents: a new untitled one (after the "Nouveau Fichier" dialog), one loaded from a
// file, and one around a sound that a command produced.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "document/AudioDocument.h"
#include "settings/Settings.h"

namespace tv {

// The logic of the format dialog, titled "Nouveau Fichier" before a new document and "Régler les
// Paramètres par Défaut" from the options: item 101 the rate, items 102 / 103 one or two channels.
class NewFileDialogModel {
 public:
  enum class Purpose { NewFile, Defaults };
  NewFileDialogModel(ISettings& settings, Purpose purpose);

  const char* title() const;
  int32_t sampleRate() const { return rate_; }  // shown in item 101
  int channels() const { return channels_; }    // 1: item 102 checked, 2: item 103

  // OK: a rate outside 6000 … 96000 gives the refusal text and nothing is stored (the dialog stays
  // open); otherwise both values are stored back and nullopt is returned.
  std::optional<std::string> accept(const std::string& rateText, int channels);

 private:
  ISettings& settings_;
  Purpose purpose_;
  int32_t rate_;
  int channels_;
};

extern const char* const kRateRangeMessage;

struct NewDocumentFormat {
  int32_t sampleRate = 44100;
  int channels = 1;
};

// The rate and channels a new document takes: the "Selected…" values when the dialog is in use,
// the "Default…" values otherwise. Stored values that no document could use (a rate outside
// 6000 … 96000, a channel count other than 1 or 2) give 44100 Hz and one channel.
NewDocumentFormat newDocumentFormat(ISettings& settings);

// Shows the format dialog over the model; false when the user cancelled.
using NewFileDialogRunner = std::function<bool(NewFileDialogModel& model)>;

// A new empty document with an untitled name. When "PromptSampleAndChannels" is on, `runDialog`
// is shown first and Cancel creates nothing (an empty handle).
DocumentRef createUntitledDocument(ISettings& settings, const std::vector<std::string>& openDisplayNames,
                                   const NewFileDialogRunner& runDialog);

// Copies the audio of the file at `path` into `target`: the load dispatcher opens it
// (openFileSource, interactive: a raw file asks its format), then it goes into blocks through a
// temporary sound, so that a failed or cancelled load leaves `target` as it was. On Failed the
// message is in *error.
TaskResult readFileIntoSound(const std::string& path, Sound& target, IProgress& progress, std::string* error);

// Showing a document while it loads. For a file read directly (PCM WAV) of at least `minFrames`
// frames, a first pass reads it for the peaks alone; then `show` gets the document, named, whose
// sound has its whole length and complete peaks but whose samples are still being written: it may be
// drawn from its peaks only. The caller keeps it unusable (no command, playback, save or journal
// reaches it) until loadDocumentFile returns; on a failure or cancel the sound is emptied again and
// the caller removes what it showed. `minFrames` keeps short files, whose view reads samples,
// to one pass.
struct EarlyView {
  int64_t minFrames = 0;
  std::function<void(const DocumentRef&)> show;
};

// A document for the file at `path`: on success named after the path and modified 0; otherwise an
// empty handle and *result Cancelled or Failed (*error set). With `early`, see EarlyView.
DocumentRef loadDocumentFile(const std::string& path, IProgress& progress, TaskResult* result = nullptr,
                             std::string* error = nullptr, const EarlyView* early = nullptr);

// A new modified document with an untitled name that takes over `sound` (left empty).
DocumentRef documentFromSound(Sound& sound, const std::vector<std::string>& openDisplayNames);

}  // namespace tv
