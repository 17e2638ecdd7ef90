/*
 * Carries out the Edit menu's audio commands on a document. run sends each command id to one
 * private method. That method stops playback and gathers its input from a dialog, a chosen file or
 * a clipboard. It then saves an undo state under the command's label with beginEdit, changes the
 * sound, resets the selection and ends in finishEdit. Cut, copy and paste share the application
 * clipboard's sound. Every dialog, message box, progress task and new window comes from host_, and
 * after any of them returns, host_.isOpen is checked before the document is touched again.
 */
#include "document/EditCommands.h"

#include <algorithm>

#include "core/File.h"
#include "core/Int.h"
#include "document/EditAlgorithms.h"
#include "document/EditDialogs.h"
#include "document/EditSettings.h"
#include "document/DocumentCreate.h"
#include "document/Selection.h"
#include "document/Time.h"
#include "document/Undo.h"
#include "formats/FormatTable.h"
#include "formats/SaveDispatch.h"
#include "store/BlockStreams.h"

namespace tv {

namespace {

// Shown when an insertion, a repeat, silence or a failed paste would make the sound longer than a
// document may be.
const char* const kTooLongMessage = "Le fichier obtenu dépasserait la durée maximale d'un document.";
// Progress title shared by loading a chosen file and by reading the system clipboard's wave data.
const char* const kLoadTitle = "Chargement du Fichier Source Audio";

// Callers compute in 64 bits and narrow here, so a difference such as position − preroll cannot
// wrap before it is clamped into [lo, hi].
int32_t clampTo(int64_t v, int64_t lo, int64_t hi) { return static_cast<int32_t>(clamp64(v, lo, hi)); }

// Builds the open-file choice used by mixFile and insertFile; the two differ only in the settings
// key each passes for the folder.
FileChoice openChoice(const char* folderKey) {
  return FileChoice{false, "Ouvrir les Fichiers Audio", "All Files|*.*", "wav", folderKey};
}

}  // namespace

// Cut and crop share one label, as do each paste and its system variant. An unknown id gives an
// empty string, never null, so the result can always be used as text.
const char* editCommandLabel(int32_t id) {
  switch (id) {
    case IDM_CUT: case IDM_CROP: return "Couper";
    case IDM_PASTE: case IDM_PASTE_SYSTEM: return "Coller";
    case IDM_PASTE_MIX: case IDM_PASTE_MIX_SYSTEM: return "Coller le Mixage";
    case IDM_MIX_FILE: return "Mixer le Fichier";
    case IDM_DELETE: return "Supprimer";
    case IDM_TRIM_START: return "Couper le Début";
    case IDM_TRIM_END: return "Couper la Fin";
    case IDM_AUTO_TRIM: return "Coupure Automatique";
    case IDM_SILENCE_SELECTION: return "Editer le Silence";
    case IDM_INSERT_SILENCE_START: return "Insérer Silence Au Début";
    case IDM_INSERT_SILENCE_CURSOR: return "Insérer Silence à la Position Actuelle";
    case IDM_INSERT_SILENCE_END: return "Insérer Silence à la Fin";
    case IDM_INSERT_FILE_START: return "Insérer Fichier Au Début";
    case IDM_INSERT_FILE_CURSOR: return "Insérer Fichier à la Position Actuelle";
    case IDM_INSERT_FILE_END: return "Insérer Fichier à la Fin";
    case IDM_REPEAT: return "Jouer en Boucle";
    case IDM_SPLIT_AT_CURSOR: return "Séparer le fichier en ce point";
    default: return "";
  }
}

// Built on each call because it names the document; finishEdit and saveSelection hand it to
// host_.checkWorkingSpace.
std::string lowSpaceMessage(const AudioDocument& doc) {
  return "La dernière action que vous avez appliquée au fichier \"" + displayName(doc) +
         "\" peut ne pas avoir été enregistrée du fait du peu d'espace libre sur votre disque. Veuillez essayer "
         "d'enregistrer le fichier à un autre endroit ou de créer de l'espace en supprimant des fichiers inutiles "
         "puis réessayez.";
}

EditCommands::EditCommands(EditHost& host, AppClipboard& clipboard, SystemClipboard& system, ISettings& settings)
    : host_(host), clipboard_(clipboard), system_(system), settings_(settings) {}

// Covers the contiguous ids from IDM_CUT to IDM_COPY_TO_NEW except select-all, which run has no
// case for, plus five ids tested one by one.
bool EditCommands::handles(int32_t id) {
  return (id >= IDM_CUT && id <= IDM_COPY_TO_NEW && id != IDM_SELECT_ALL) || id == IDM_PASTE_SYSTEM ||
         id == IDM_PASTE_MIX_SYSTEM || id == IDM_SAVE_SELECTION || id == IDM_SPLIT_AT_CURSOR || id == IDM_AUTO_SPLIT;
}

// Commands that wait on a dialog, a file chooser or a clipboard read get the DocumentRef so they
// can ask host_.isOpen afterwards; the others get the document itself.
void EditCommands::run(int32_t id, const DocumentRef& doc) {
  if (!doc) return;
  AudioDocument& d = *doc;
  switch (id) {
    case IDM_CUT: cut(d); return;
    case IDM_COPY: copy(d); return;
    case IDM_PASTE: paste(doc, false); return;
    case IDM_PASTE_SYSTEM: paste(doc, true); return;
    case IDM_PASTE_MIX: pasteMix(doc, false); return;
    case IDM_PASTE_MIX_SYSTEM: pasteMix(doc, true); return;
    case IDM_MIX_FILE: mixFile(doc); return;
    case IDM_DELETE: case IDM_CROP: case IDM_TRIM_START: case IDM_TRIM_END: case IDM_SILENCE_SELECTION:
      rangeEdit(id, d);
      return;
    case IDM_AUTO_TRIM: autoTrim(d); return;
    case IDM_INSERT_SILENCE_START: case IDM_INSERT_SILENCE_CURSOR: case IDM_INSERT_SILENCE_END:
      insertSilence(id, doc);
      return;
    case IDM_INSERT_FILE_START: case IDM_INSERT_FILE_CURSOR: case IDM_INSERT_FILE_END:
      insertFile(id, doc);
      return;
    case IDM_REPEAT: repeat(doc); return;
    case IDM_SPLIT_AT_CURSOR: splitAtCursor(d); return;
    case IDM_COPY_TO_NEW: copyToNew(d); return;
    case IDM_SAVE_SELECTION: saveSelection(doc); return;
    case IDM_AUTO_SPLIT: autoSplit(doc); return;
    default: return;
  }
}

// Called last, once the sound and selection are final. The preroll is in frames: callers pass the
// sample rate for one second, half of it, or 0 to play from the position itself.
void EditCommands::finishEdit(AudioDocument& doc, int32_t position, int32_t preroll) {
  if (!host_.checkWorkingSpace(lowSpaceMessage(doc))) {
    host_.redraw(doc);  // the change is made; only the cursor and playback are skipped
    return;
  }
  doc.cursor = position;
  host_.redraw(doc);
  if (settings_.readUserBool(kSettingsSection, kAutoPlaybackAfterEffects.key, kAutoPlaybackAfterEffects.fallback)) {
    // The upper bound is the position itself (0 when negative), so playback never starts past the
    // edit. Position 44100 with preroll 22050 plays from 22050; position 10000 with preroll 44100
    // plays from 0.
    doc.cursor = clampTo(int64_t{position} - preroll, 0, position > 0 ? position : 0);
    host_.play(doc, doc.cursor);
  }
}

// Without a selection the whole sound is taken; the stored ends are put in order (a typed range may
// be reversed) and limited to the sound.
void EditCommands::selectAllWhenEmpty(AudioDocument& doc) {
  FrameRange r = selectedRange(doc);
  if (r.empty()) r = {0, soundLength(doc.sound)};
  doc.selectionStart = r.start;
  doc.selectionEnd = r.end;
  clampSelection(doc);
  // If clamping left start after end, the range becomes empty at the end rather than reversed.
  if (doc.selectionStart > doc.selectionEnd) doc.selectionStart = doc.selectionEnd;
}

// The ends are read after selectAllWhenEmpty, so with no selection the whole sound is cut.
// Afterwards the cursor sits at the cut point, with a one-second preroll.
void EditCommands::cut(AudioDocument& doc) {
  host_.stopPlayback();
  selectAllWhenEmpty(doc);
  const int32_t s = doc.selectionStart, e = doc.selectionEnd;
  beginEdit(doc, "Couper");
  Sound piece;
  cutRange(doc.sound, piece, s, e);
  // Replaces the previous clipboard sound. A wave announced earlier by copy now renders this one,
  // because the announcement reads clipboard_.sound only when asked.
  clipboard_.sound = std::move(piece);
  setSelection(doc, s, s, s);
  finishEdit(doc, s, doc.sound.sampleRate);
}

// Copy calls no beginEdit and changes no audio; it only redraws, since the selection may have
// grown to the whole sound.
void EditCommands::copy(AudioDocument& doc) {
  selectAllWhenEmpty(doc);
  Sound piece;
  copyRange(doc.sound, piece, doc.selectionStart, doc.selectionEnd);
  clipboard_.sound = std::move(piece);
  // Rendered only when another program asks, from whatever the clipboard then holds.
  system_.announceWave([this](std::vector<uint8_t>& bytes) {
    // Captures this and not the sound, so this object must stay alive for as long as the system
    // clipboard may call back.
    return renderClipboardWave(clipboard_.sound, host_.exchangeFolder(), bytes);
  });
  host_.redraw(doc);
}

// The read runs as a host task under kLoadTitle. Only Failed shows the reader's message; any other
// result that is not Done just returns false.
bool EditCommands::takeSystemWave(Sound& out) {
  std::optional<std::vector<uint8_t>> bytes = system_.getWave();
  if (!bytes) return false;  // no wave data: nothing is pasted
  std::string error;
  const TaskResult r = host_.runTask(kLoadTitle, [&](IProgress& progress) {
    return readClipboardWave(*bytes, host_.exchangeFolder(), out, progress, &error);
  });
  if (r == TaskResult::Failed) host_.prompts().show("Erreur Fichier", error, BoxKind::Warning);
  return r == TaskResult::Done;
}

// When the reader gives no text, the message falls back to a generic one naming the path.
bool EditCommands::loadFile(const std::string& path, Sound& out) {
  std::string error;
  const TaskResult r = host_.runTask(kLoadTitle, [&](IProgress& progress) { return readFileIntoSound(path, out, progress, &error); });
  if (r == TaskResult::Failed)
    host_.prompts().show("Erreur Fichier", error.empty() ? "Impossible de lire le fichier \"" + path + "\"." : error,
                         BoxKind::Warning);
  return r == TaskResult::Done;
}

// The application clipboard's sound is copied, so it stays there for later pastes. The system path
// runs a task during which the document may close, hence the isOpen check.
bool EditCommands::pasteSource(AudioDocument& doc, bool fromSystem, Sound& out) {
  if (!fromSystem) {
    out = clipboard_.sound;
    return true;
  }
  if (takeSystemWave(out) && host_.isOpen(doc)) return true;
  host_.redraw(doc);
  return false;
}

// Only the application-clipboard paste checks canPaste; for the system variant, takeSystemWave
// finds out whether there is wave data.
void EditCommands::paste(const DocumentRef& ref, bool fromSystem) {
  if (!fromSystem && !canPaste()) return;
  AudioDocument& doc = *ref;
  host_.stopPlayback();
  beginEdit(doc, "Coller");
  Sound source;
  if (!pasteSource(doc, fromSystem, source)) return;
  const FrameRange r = selectedRange(doc);
  TaskResult result;
  if (source.sampleRate == doc.sound.sampleRate && source.channels == doc.sound.channels) {
    HeadlessProgress none;  // nothing to convert: the chain is rebuilt at once
    result = pasteSound(doc.sound, r.start, r.end, source, none);
  } else {
    // A format change goes through the copy loop under a progress window. The target changes only
    // when the task ends Done.
    result = host_.runTask("Converting rate or channels...", [&](IProgress& progress) {
      return pasteSound(doc.sound, r.start, r.end, source, progress);
    });
  }
  // Only Failed is reported, as the too-long message; any other result that is not Done just
  // redraws.
  if (result != TaskResult::Done) {
    if (result == TaskResult::Failed) host_.prompts().show("Erreur", kTooLongMessage, BoxKind::Warning);
    host_.redraw(doc);
    return;
  }
  // The selection covers the pasted part in the document's frames, which differ from the source's
  // when the rates differ. For example, 22050 frames at 22050 Hz pasted into a 44100 Hz sound
  // select 44100 frames.
  const int32_t pasted = pastedLength(source, doc.sound.sampleRate);
  // saturate32 keeps start + length within int32 for a very long paste.
  setSelection(doc, r.start, saturate32(int64_t{r.start} + pasted), r.start);
  finishEdit(doc, r.start, doc.sound.sampleRate / 2);
}

// Shared tail of pasteMix and mixFile. The mix always runs under a progress window, and afterwards
// the selection spans the piece's length, converted to the document's rate, from the range start.
void EditCommands::mixFrom(AudioDocument& doc, const Sound& piece, const MixParams& params, const std::string& title) {
  const FrameRange r = selectedRange(doc);
  int32_t mixed = 0;
  const TaskResult result = host_.runTask(title, [&](IProgress& progress) {
    return mixInto(doc.sound, r.start, r.end, piece, params, title, progress, &mixed);
  });
  if (result != TaskResult::Done) {
    if (result == TaskResult::Failed) host_.prompts().show("Erreur", "Le mixage n'a pas pu être effectué.", BoxKind::Warning);
    host_.redraw(doc);
    return;
  }
  const int32_t pasted = pastedLength(piece, doc.sound.sampleRate);
  setSelection(doc, r.start, saturate32(int64_t{r.start} + pasted), r.start);
  finishEdit(doc, r.start, doc.sound.sampleRate / 2);
}

// The source is fetched before the dialog, so a failed system read never shows it. The dialog
// offers the choice for a longer piece only when the document has a selection, and offers pan only
// in stereo.
void EditCommands::pasteMix(const DocumentRef& ref, bool fromSystem) {
  if (!fromSystem && !canPaste()) return;
  AudioDocument& doc = *ref;
  host_.stopPlayback();
  beginEdit(doc, "Coller le Mixage");
  Sound source;
  if (!pasteSource(doc, fromSystem, source)) return;
  MixDialogModel model(settings_, "Coller le Mixage", !selectedRange(doc).empty(), doc.sound.channels == 2);
  if (!host_.runMixDialog(model) || !host_.isOpen(doc)) {
    host_.redraw(doc);
    return;
  }
  mixFrom(doc, source, model.params(), "Coller le Mixage");
}

// Here the chooser and the dialog come before beginEdit, and the file is loaded only once the
// dialog is accepted, so cancelling either records no undo state.
void EditCommands::mixFile(const DocumentRef& ref) {
  AudioDocument& doc = *ref;
  host_.stopPlayback();
  const std::optional<std::string> path = host_.chooseFile(openChoice(kMixFileDir.key));
  if (!path || !host_.isOpen(doc)) return;
  MixDialogModel model(settings_, "Mixer le Fichier", !selectedRange(doc).empty(), doc.sound.channels == 2);
  if (!host_.runMixDialog(model) || !host_.isOpen(doc)) return;
  beginEdit(doc, "Mixer le Fichier");
  Sound loaded;
  if (!loadFile(*path, loaded) || !host_.isOpen(doc)) {
    host_.redraw(doc);
    return;
  }
  mixFrom(doc, loaded, model.params(), "Mixer le Fichier");
}

// Delete needs a selection, while crop takes the whole sound when there is none. Each trim uses
// only one end of the selection: trim start its start, trim end its end.
void EditCommands::rangeEdit(int32_t id, AudioDocument& doc) {
  if (id == IDM_DELETE && selectedRange(doc).empty()) return;
  host_.stopPlayback();
  if (id == IDM_CROP) selectAllWhenEmpty(doc);
  const FrameRange r = selectedRange(doc);
  const int32_t rate = doc.sound.sampleRate;
  beginEdit(doc, editCommandLabel(id));
  switch (id) {
    case IDM_DELETE:
      deleteRange(doc.sound, r.start, r.end);
      setSelection(doc, r.start, r.start, r.start);
      finishEdit(doc, r.start, rate);
      return;
    // Crop and both trims reset the selection and cursor to 0 and play from there with no preroll.
    case IDM_CROP:
      keepRange(doc.sound, r.start, r.end);
      setSelection(doc, 0, 0, 0);
      finishEdit(doc, 0, 0);
      return;
    case IDM_TRIM_START:
      deleteHead(doc.sound, r.start);
      setSelection(doc, 0, 0, 0);
      finishEdit(doc, 0, 0);
      return;
    case IDM_TRIM_END:
      deleteTail(doc.sound, r.end);
      setSelection(doc, 0, 0, 0);
      finishEdit(doc, 0, 0);
      return;
    case IDM_SILENCE_SELECTION:
      // The range in order: a reversed typed range must not give a negative count.
      deleteRange(doc.sound, r.start, r.end);
      // Deleting the range, then inserting r.end − r.start silent frames at r.start, keeps the
      // length. For example, [1000, 3000) becomes 2000 silent frames starting at 1000.
      if (!tv::insertSilence(doc.sound, r.start, r.end - r.start))
        host_.prompts().show("Erreur", kTooLongMessage, BoxKind::Warning);
      setSelection(doc, r.start, r.end, doc.cursor);
      finishEdit(doc, r.start, rate);
      return;
    default:
      return;
  }
}

void EditCommands::autoTrim(AudioDocument& doc) {
  host_.stopPlayback();
  beginEdit(doc, "Coupure Automatique");
  const int32_t db = settings_.readUserInt(kSettingsSection, kAutoTrimThreshold.key, kAutoTrimThreshold.fallback);
  FrameRange keep{0, soundLength(doc.sound)};
  host_.runTask("AutoTrim", [&](IProgress&) {
    keep = autoTrimRange(doc.sound, db);
    return TaskResult::Done;
  });
  deleteTail(doc.sound, keep.end);
  deleteHead(doc.sound, keep.start);
  setSelection(doc, 0, 0, 0);
  finishEdit(doc, 0, 0);
}

// The position is read after the dialog, so a cursor moved meanwhile counts. The milliseconds
// become frames at the document's rate; for example, 500 ms at 44100 Hz is 22050 frames.
void EditCommands::insertSilence(int32_t id, const DocumentRef& ref) {
  AudioDocument& doc = *ref;
  host_.stopPlayback();
  SilenceDialogModel model(settings_);
  if (!host_.runSilenceDialog(model) || !host_.isOpen(doc)) return;
  const int32_t position = id == IDM_INSERT_SILENCE_START    ? 0
                           : id == IDM_INSERT_SILENCE_CURSOR ? doc.cursor
                                                            : soundLength(doc.sound);
  beginEdit(doc, editCommandLabel(id));
  if (!tv::insertSilence(doc.sound, position, msToFrames(model.milliseconds(), doc.sound.sampleRate)))
    host_.prompts().show("Erreur", kTooLongMessage, BoxKind::Warning);
  // The cursor goes to the selection start, not to the inserted silence.
  finishEdit(doc, selectedRange(doc).start, doc.sound.sampleRate);
}

// The loaded file is converted to the document's rate and channels before insertSound. The
// insertion point is read only after loading and conversion.
void EditCommands::insertFile(int32_t id, const DocumentRef& ref) {
  AudioDocument& doc = *ref;
  host_.stopPlayback();
  const std::optional<std::string> path = host_.chooseFile(openChoice(kInsertFileDir.key));
  if (!path || !host_.isOpen(doc)) return;
  beginEdit(doc, editCommandLabel(id));
  Sound loaded;
  if (!loadFile(*path, loaded) || !host_.isOpen(doc)) {
    host_.redraw(doc);
    return;
  }
  const TaskResult r = host_.runTask("Insérer Fichier", [&](IProgress& progress) {
    return convertSound(loaded, doc.sound.sampleRate, doc.sound.channels, progress);
  });
  // A conversion that does not end Done leaves the document untouched and shows no message.
  if (r != TaskResult::Done) {
    host_.redraw(doc);
    return;
  }
  const int32_t position = id == IDM_INSERT_FILE_START    ? 0
                           : id == IDM_INSERT_FILE_CURSOR ? doc.cursor
                                                         : soundLength(doc.sound);
  if (!insertSound(doc.sound, position, loaded)) host_.prompts().show("Erreur", kTooLongMessage, BoxKind::Warning);
  finishEdit(doc, selectedRange(doc).start, doc.sound.sampleRate);
}

// The range is copied first only to give the dialog its length and segment count, which bound how
// many repeats are allowed. After the dialog the range is read again in case the selection changed
// while it was open.
void EditCommands::repeat(const DocumentRef& ref) {
  AudioDocument& doc = *ref;
  host_.stopPlayback();
  FrameRange r = selectedRange(doc);
  if (r.empty()) r = {0, soundLength(doc.sound)};
  Sound piece;
  copyRange(doc.sound, piece, r.start, r.end);
  RepeatDialogModel model(settings_, r.end - r.start, soundLength(doc.sound), segmentCount(piece));
  if (!host_.runRepeatDialog(model) || !host_.isOpen(doc)) return;
  r = selectedRange(doc);
  if (r.empty()) r = {0, soundLength(doc.sound)};
  beginEdit(doc, "Jouer en Boucle");
  if (!repeatRange(doc.sound, r.start, r.end, model.times()))
    host_.prompts().show("Erreur", kTooLongMessage, BoxKind::Warning);
  // The selection stays on the original range, and the cursor is kept.
  setSelection(doc, r.start, r.end, doc.cursor);
  finishEdit(doc, r.start, doc.sound.sampleRate);
}

// The cursor is clamped first, so an out-of-range cursor splits at an end. The copy is taken
// before deleteTail, so it still holds the whole sound when its head up to c is removed for the
// new window.
void EditCommands::splitAtCursor(AudioDocument& doc) {
  host_.stopPlayback();
  const int32_t c = clampTo(doc.cursor, 0, soundLength(doc.sound));
  beginEdit(doc, "Séparer le fichier en ce point");
  Sound after(doc.sound);
  deleteTail(doc.sound, c);
  doc.modified = 1;
  deleteHead(after, c);
  host_.redraw(doc);
  host_.newDocument(after, "");
}

// Does nothing without a selection. The tail is cut before the head, so r.start still counts from
// the beginning. Windows are arranged only when the new document opened.
void EditCommands::copyToNew(AudioDocument& doc) {
  const FrameRange r = selectedRange(doc);
  if (r.empty()) return;
  Sound piece(doc.sound);
  deleteTail(piece, r.end);
  deleteHead(piece, r.start);
  if (!host_.newDocument(piece, "")) return;
  if (settings_.readUserBool(kSettingsSection, kAutoArrangeWindows.key, kAutoArrangeWindows.fallback))
    host_.arrangeWindows();
}

void EditCommands::saveSelection(const DocumentRef& ref) {
  AudioDocument& doc = *ref;
  host_.stopPlayback();
  // The Save As dialog's types; the chosen name's extension picks the writer or encoder.
  std::string filter;
  for (const FileDialogType& t : saveFileTypes()) filter += (filter.empty() ? "" : "|") + t.label + "|" + t.patterns;
  std::optional<std::string> path;
  for (;;) {
    // The loop asks again after No, returns on Cancel or a closed chooser, and goes on after Yes
    // or after a name not yet taken.
    path = host_.chooseFile({true, "Sauver Fichier Audio comme", filter, "wav", kSaveAsDir.key, true});
    if (!path) return;
    if (!fileExists(*path)) break;
    const BoxAnswer a = host_.prompts().show("Trelvox", "Ce nom de fichier existe déjà. Voulez-vous le remplacer?",
                                             BoxKind::YesNoCancel);
    if (a == BoxAnswer::Yes) break;
    if (a == BoxAnswer::Cancel) return;
  }
  if (!host_.isOpen(doc)) return;
  // prepareSave gets the path and the document's format before anything is written; the document
  // is checked again once it returns.
  if (!host_.prepareSave(*path, doc.sound.sampleRate, doc.sound.channels) || !host_.isOpen(doc)) return;
  // Low space in the working folder may have cost the last edit: warn, then save what there is.
  host_.checkWorkingSpace(lowSpaceMessage(doc));
  const FrameRange r = selectedRange(doc);
  Sound piece(doc.sound);
  deleteTail(piece, r.end);
  deleteHead(piece, r.start);
  std::string error;
  const TaskResult result = host_.runTask("Enregistrement en cours...", [&](IProgress& progress) {
    SaveRequest request;
    request.source = openBlockReader(piece);
    request.target = *path;
    request.tags = &doc.tags;
    return SaveAudioFile(request, progress, &error);
  });
  // The trimmed copy is cleared once the save task has ended, whatever its result.
  clearSound(piece);
  if (result == TaskResult::Failed)
    host_.prompts().show("Erreur", error.empty() ? cannotCreateMessage(*path) : error, BoxKind::Warning);
}

// A modified document must be saved before splitting. A refusal, a failed save or a window closed
// meanwhile ends the command with nothing split.
void EditCommands::autoSplit(const DocumentRef& ref) {
  AudioDocument& doc = *ref;
  if (doc.modified) {
    const BoxAnswer a = host_.prompts().show(
        "Trelvox",
        "Le fichier \"" + displayName(doc) +
            "\" a été modifié. Il doit être enregistré avant la coupure automatique. Voulez-vous l'enregistrer maintenant ?",
        BoxKind::YesNo);
    if (a != BoxAnswer::Yes || !host_.saveDocument(doc) || !host_.isOpen(doc)) return;
  }
  host_.stopPlayback();
  AutoSplitDialogModel model(settings_);
  if (!host_.runAutoSplitDialog(model) || !host_.isOpen(doc)) return;
  std::vector<FrameRange> pieces;
  const TaskResult result = host_.runTask("Coupure Automatique Terminée", [&](IProgress& progress) {
    return autoSplitPieces(doc.sound, model.thresholdDb(), model.durationMs(), progress, pieces);
  });
  if (result != TaskResult::Done || !host_.isOpen(doc)) return;
  // Fewer than two pieces means no silence divided the sound, so no document is created.
  if (pieces.size() < 2) {
    host_.prompts().show("Trelvox",
                         "Moins de deux passages séparés par un silence ont été trouvés : aucun fichier n'a été créé.",
                         BoxKind::Information);
    return;
  }
  // Each piece opens a window: ask before opening very many.
  if (pieces.size() > static_cast<size_t>(kAutoSplitAskAbove) &&
      host_.prompts().show("Trelvox",
                           "La coupure automatique va créer " + std::to_string(pieces.size()) +
                               " nouveaux fichiers. Voulez-vous continuer ?",
                           BoxKind::YesNo) != BoxAnswer::Yes)
    return;
  // Each piece is named from the document's name and its index i, counting from 0. The loop stops
  // at the first piece whose document cannot be created.
  const std::string name = doc.name;
  for (size_t i = 0; i < pieces.size(); ++i) {
    Sound piece;
    copyRange(doc.sound, piece, pieces[i].start, pieces[i].end);
    if (!host_.newDocument(piece, autoSplitPieceName(name, static_cast<int>(i)))) break;
  }
}

}  // namespace tv
