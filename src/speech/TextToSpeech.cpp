/*
 * Runs the text-to-speech command. A dialog model lists the voices and speaks the text inside a
 * progress task into a reserved temporary WAV file, which it keeps until the command has loaded
 * it. runTextToSpeech then pastes the loaded sound over the active document's range as one
 * undoable edit. The temporary file is removed by releaseFile or by the model's destructor.
 * Cancellation ends the command without an error message.
 */
#include "speech/TextToSpeech.h"

#include "core/File.h"
#include "core/Int.h"
#include "document/DocumentCreate.h"
#include "document/EditAlgorithms.h"
#include "document/Selection.h"
#include "document/Undo.h"
#include "settings/ShellSettings.h"

namespace tv {

const char* const kNoSpeechEngineMessage =
    "Aucun Moteur de Synthèse de Parole Installé.\n\n"
    "Un moteur de synthèse de parole (une voix SAPI 5 ou un moteur SAPI 4) doit être installé pour "
    "utiliser le synthétiseur de parole. Des voix gratuites sont proposées par l'éditeur de votre "
    "système et par plusieurs projets libres de synthèse vocale.";
const char* const kSpeakFailedMessage =
    "La voix choisie n'a pas pu prononcer le texte.\n\nChoisissez une autre voix ou modifiez le texte.";
const char* const kSpeechOutputMessage =
    "Le fichier de la parole synthétisée n'a pas pu être écrit dans le dossier temporaire.";

namespace {

const char* const kPasteTooLongMessage = "Le fichier obtenu dépasserait la durée maximale d'un document.";

// Speak and None share the general message that the voice could not speak the text.
const char* failureMessage(SpeakFailure failure) {
  switch (failure) {
    case SpeakFailure::NoEngine: return kNoSpeechEngineMessage;
    case SpeakFailure::Output: return kSpeechOutputMessage;
    case SpeakFailure::Speak:
    case SpeakFailure::None: break;
  }
  return kSpeakFailedMessage;
}

}  // namespace

SpeechDialogModel::SpeechDialogModel(ISpeechEngines& engines, ISettings& settings, IPrompts& prompts,
                                     TaskRunner runTask, SpeechFileSpace space)
    : engines_(engines), settings_(settings), prompts_(prompts), runTask_(std::move(runTask)), space_(std::move(space)) {
  voices_ = composeVoiceList(engines_.sapi5Voices(), engines_.sapi4Engines());
  // The stored voice index is clamped to the current list, so a removed voice preselects the last
  // entry and an empty list gives -1.
  initial_ = clampVoiceIndex(settings_.readUserInt(kSettingsSection, kTextToSpeechVoiceKey, 0), voices_.size());
}

SpeechDialogModel::~SpeechDialogModel() { releaseFile(); }

// The file is removed before the lock obtained with its name is dropped.
void SpeechDialogModel::releaseFile() {
  if (!path_.empty()) removeFile(path_);
  path_.clear();
  lock_.reset();
}

bool SpeechDialogModel::accept(const std::string& text, int index) {
  releaseFile();  // an earlier attempt's file
  // An empty list makes every index invalid, so this branch also reports a system without engines.
  if (index < 0 || static_cast<size_t>(index) >= voices_.size()) {
    prompts_.show("Erreur", kNoSpeechEngineMessage, BoxKind::Error);
    return false;
  }
  // The choice is stored before synthesis, so it is remembered even when speaking fails.
  settings_.writeUserInt(kSettingsSection, kTextToSpeechVoiceKey, index);
  TempWavChoice choice = chooseTempWav(space_.folder, *space_.files);
  if (!choice.chosen) {
    prompts_.show("Erreur", choice.error, BoxKind::Warning);
    return false;
  }
  path_ = choice.path;
  lock_ = std::move(choice.lock);

  const VoiceEntry voice = voices_[static_cast<size_t>(index)];
  SpeakOutcome outcome;
  const TaskResult ran = runTask_(kSpeechTaskTitle, [&](IProgress& progress) {
    progress.setText(0, "Synthèse Vocale En cours");
    progress.setText(1, "Veuillez patienter");
    outcome = voice.api == SpeechApi::Sapi5 ? engines_.speak5(voice.number, text, path_, progress)
                                             : engines_.speak4(voice.number, text, path_, progress);
    return outcome.result;
  });
  // Success needs the task runner and the engine both to report Done and the file to exist.
  if (ran == TaskResult::Done && outcome.result == TaskResult::Done) {
    if (fileExists(path_)) return true;
    outcome.failure = SpeakFailure::Output;  // "finished" without a file: never pasted as silence
  }
  // Cancellation by the task runner or by the engine ends silently, and the file is removed either
  // way.
  if (ran != TaskResult::Cancelled && outcome.result != TaskResult::Cancelled)
    prompts_.show("Erreur", failureMessage(outcome.failure), BoxKind::Error);
  releaseFile();
  return false;
}

void runTextToSpeech(ITextToSpeechHost& host, ISpeechEngines& engines, ISettings& settings, SpeechFileSpace space) {
  DocumentRef doc = host.activeDocument();
  // With no active document a new one is created, and the command stops if that fails.
  if (!doc) {
    doc = host.createDocument();
    if (!doc) return;
  }
  SpeechDialogModel model(
      engines, settings, host.prompts(),
      [&host](const std::string& title, const std::function<TaskResult(IProgress&)>& job) { return host.runTask(title, job); },
      std::move(space));
  // The document may have been closed while the dialog ran, so it is checked here and again after
  // loading.
  if (!host.runDialog(model) || !host.isOpen(*doc)) return;

  host.stopPlayback();
  Sound spoken;
  std::string error;
  const std::string path = model.spokenPath();
  const TaskResult loaded = host.runTask(kSpeechLoadTitle, [&](IProgress& progress) {
    return readFileIntoSound(path, spoken, progress, &error);
  });
  // The spoken file is removed as soon as the load ends, whether it succeeded or not.
  model.releaseFile();
  if (loaded != TaskResult::Done || !host.isOpen(*doc)) {
    if (loaded == TaskResult::Failed)
      host.prompts().show("Erreur Fichier", error.empty() ? "Impossible de lire le fichier \"" + path + "\"." : error,
                          BoxKind::Warning);
    return;
  }

  AudioDocument& d = *doc;
  const bool hadSelection = hasSelection(d);
  const FrameRange range = selectedRange(d);
  beginEdit(d, kSpeechUndoLabel);
  const int64_t before = soundLength(d.sound);
  TaskResult pasted;
  // When rate and channels match, the sound is pasted directly with a headless progress. Otherwise
  // pasteSound converts it under a progress task.
  if (spoken.sampleRate == d.sound.sampleRate && spoken.channels == d.sound.channels) {
    HeadlessProgress none;  // nothing to convert: the chain is rebuilt at once
    pasted = pasteSound(d.sound, range.start, range.end, spoken, none);
  } else {
    pasted = host.runTask("Converting rate or channels...", [&](IProgress& progress) {
      return pasteSound(d.sound, range.start, range.end, spoken, progress);
    });
  }
  if (pasted != TaskResult::Done) {
    // Only Failed shows a message. A cancelled paste just redraws the document.
    if (pasted == TaskResult::Failed) host.prompts().show("Erreur", kPasteTooLongMessage, BoxKind::Warning);
    host.redraw(d);
    return;
  }
  // The selection covers what went in, counted in the document (not recomputed through milliseconds).
  const int32_t length = saturate32(int64_t{soundLength(d.sound)} - before + (range.end - range.start));
  if (hadSelection) setSelection(d, range.start, saturate32(int64_t{range.start} + length), range.start);
  host.finishEdit(d, range.start, hadSelection ? d.sound.sampleRate / 2 : d.sound.sampleRate);
}

}  // namespace tv
