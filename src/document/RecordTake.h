// What the Record command does with a document: records through the recording dialog and puts
// each take in place of the selection as one undo step "Record". The frame supplies the dialog,
// the new-file dialog and the refresh through a RecordCommandHost.
#pragma once
#include <cstdint>
#include <string>

#include "document/AudioDocument.h"

namespace tv {

inline constexpr const char* kRecordUndoLabel = "Record";

// Replaces the selection [start, end) — the cursor alone when there is none — by `take`, selects
// the take and puts the cursor at its start, all as one undo step "Record". A take without
// samples, of another format than the document's, or that would make the sound too long, changes
// nothing (no undo step either) and gives false.
bool applyRecordedTake(AudioDocument& doc, const Sound& take);

// How the recording dialog ended: done (Enter), record the next take ("Enregistrer Suivant"), or
// closed otherwise. Whatever the result, what was recorded goes into the document. The values are
// the dialog's own end codes (audio/win32/RecordDialog.h).
enum class RecordDialogResult : int { Closed = 0, Done = 1, Next = 2 };

class RecordCommandHost {
 public:
  virtual ~RecordCommandHost() = default;
  // False when the system has no input device at all: the command then only says so.
  virtual bool inputAvailable() = 0;
  virtual void noInputDevice() = 0;
  virtual DocumentRef activeDocument() = 0;
  // A new document through the new-file dialog, shown and activated; empty when cancelled.
  virtual DocumentRef newDocument() = 0;
  virtual void stopPlayback() = 0;
  // Runs the modal recording dialog for `doc`'s format; `take` receives what was recorded.
  virtual RecordDialogResult runRecordDialog(const DocumentRef& doc, Sound& take) = 0;
  // The document changed: undo menu, views, times and the rest of the interface.
  virtual void documentChanged(const DocumentRef& doc) = 0;
  // The document was closed meanwhile (a dialog's message loop runs everything).
  virtual bool isOpen(const DocumentRef& doc) = 0;
  // At least 3 MiB free where the blocks go; otherwise `message` is shown and false returned.
  virtual bool checkWorkingSpace(const std::string& message) = 0;
};

// The Record command: without any input device only the message; otherwise the active document, or a new one (nothing happens when its dialog is
// cancelled); playback stops; the dialog runs and its take goes in. The take was written into the
// working folder: the free space there is checked after each take, and a warning ends the takes.
// After "Enregistrer Suivant" the dialog runs again with the cursor at the end of the take just put
// in. True when a take went in (F5 then plays it).
bool runRecordCommand(RecordCommandHost& host);

}  // namespace tv
