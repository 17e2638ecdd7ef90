// "Synthèse de Paroles à partir de Texte": a typed text spoken by one of the system's voices into a
// temporary WAV and pasted over the active document's selection as one undo step. The dialog
// "TTSInDlg" shows the model below; the editor supplies the host, the tests script it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Progress.h"
#include "core/Prompts.h"
#include "core/TaskResult.h"
#include "document/AudioDocument.h"
#include "formats/TempWav.h"
#include "settings/Settings.h"
#include "speech/SpeechEngines.h"

namespace tv {

inline constexpr const char* kTextToSpeechVoiceKey = "TextToSpeechVoice";  // section "Settings"
inline constexpr const char* kSpeechUndoLabel = "Synthèse de la Parole à partir du Texte";
inline constexpr const char* kSpeechTaskTitle = "Synthétiser Voix";
inline constexpr const char* kSpeechLoadTitle = "Chargement du Fichier Source Audio";
extern const char* const kNoSpeechEngineMessage;
extern const char* const kSpeakFailedMessage;
extern const char* const kSpeechOutputMessage;

// Where the spoken file goes: a unique "Temp<n>.wav" of the temporary folder, held by its lock
// while the command runs.
struct SpeechFileSpace {
  std::string folder;
  ITempFiles* files = nullptr;
};

class SpeechDialogModel;

class ITextToSpeechHost {
 public:
  virtual ~ITextToSpeechHost() = default;
  virtual DocumentRef activeDocument() = 0;
  // The New command; an empty handle when it was cancelled.
  virtual DocumentRef createDocument() = 0;
  // Shows "TTSInDlg" over the model; OK calls model.accept until it returns true. False on Cancel.
  virtual bool runDialog(SpeechDialogModel& model) = 0;
  virtual TaskResult runTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) = 0;
  virtual IPrompts& prompts() = 0;
  virtual void stopPlayback() = 0;
  // False when the document was closed while the dialog or a task ran.
  virtual bool isOpen(const AudioDocument& doc) = 0;
  virtual void redraw(AudioDocument& doc) = 0;
  // The after-edit step (free-space check, cursor, redraw, automatic playback from position − preroll).
  virtual void finishEdit(AudioDocument& doc, int32_t position, int32_t preroll) = 0;
};

// The dialog's logic: the voice list, the preselected entry, and OK, which speaks the text into a
// fresh temporary file. The file is deleted when the model goes (after use, failure or cancel).
class SpeechDialogModel {
 public:
  using TaskRunner = std::function<TaskResult(const std::string&, const std::function<TaskResult(IProgress&)>&)>;
  SpeechDialogModel(ISpeechEngines& engines, ISettings& settings, IPrompts& prompts, TaskRunner runTask,
                    SpeechFileSpace space);
  ~SpeechDialogModel();
  SpeechDialogModel(const SpeechDialogModel&) = delete;
  SpeechDialogModel& operator=(const SpeechDialogModel&) = delete;

  const std::vector<VoiceEntry>& voices() const { return voices_; }
  // The entry to select on opening: the stored "TextToSpeechVoice" kept within the list (-1: empty).
  int initialIndex() const { return initial_; }

  // OK with the dialog's text and selected entry: stores the entry, speaks. True when the spoken
  // file is complete (spokenPath()); otherwise the message has been shown where one applies (none
  // after a cancel) and the dialog stays open.
  bool accept(const std::string& text, int index);
  const std::string& spokenPath() const { return path_; }
  // Deletes the spoken file and gives up its name.
  void releaseFile();

 private:
  ISpeechEngines& engines_;
  ISettings& settings_;
  IPrompts& prompts_;
  TaskRunner runTask_;
  SpeechFileSpace space_;
  std::vector<VoiceEntry> voices_;
  int initial_ = -1;
  std::string path_;
  std::unique_ptr<TempFileHandle> lock_;
};

// Command 7004 from start to end.
void runTextToSpeech(ITextToSpeechHost& host, ISpeechEngines& engines, ISettings& settings, SpeechFileSpace space);

}  // namespace tv
