#include "document/RecordTake.h"

#include "document/EditCommands.h"
#include "document/Selection.h"
#include "document/Undo.h"

namespace tv {

bool applyRecordedTake(AudioDocument& doc, const Sound& take) {
  const int32_t takeLength = soundLength(take);
  if (takeLength <= 0) return false;
  const bool empty = doc.sound.first == nullptr;
  if (!empty && (take.sampleRate != doc.sound.sampleRate || take.channels != doc.sound.channels)) return false;
  const int32_t length = soundLength(doc.sound);
  FrameRange r = selectedRange(doc);
  if (r.empty()) r.start = r.end = doc.cursor;
  r.start = r.start < 0 ? 0 : r.start > length ? length : r.start;
  r.end = r.end < r.start ? r.start : r.end > length ? length : r.end;
  // Refuse before the undo step, so that a refused take leaves no trace.
  if (int64_t{length} - (r.end - r.start) + takeLength > INT32_MAX) return false;
  beginEdit(doc, kRecordUndoLabel);
  Sound result(doc.sound);
  if (empty) {
    result.sampleRate = take.sampleRate;
    result.channels = take.channels;
  }
  if (!replaceRange(result, r.start, r.end, take)) return false;
  assignSound(doc.sound, result);
  setSelection(doc, r.start, r.start + takeLength, r.start);
  return true;
}

bool runRecordCommand(RecordCommandHost& host) {
  if (!host.inputAvailable()) {
    host.noInputDevice();
    return false;
  }
  DocumentRef doc = host.activeDocument();
  if (!doc) {
    doc = host.newDocument();
    if (!doc) return false;
  }
  host.stopPlayback();
  bool any = false;
  for (;;) {
    Sound take(doc->sound.sampleRate, doc->sound.channels);
    const RecordDialogResult result = host.runRecordDialog(doc, take);
    if (!host.isOpen(doc)) return any;
    const bool applied = applyRecordedTake(*doc, take);
    any |= applied;
    if (applied) host.documentChanged(doc);
    // A disk that filled up during the take leaves holes in it: say so, and record no further take.
    if (applied && !host.checkWorkingSpace(lowSpaceMessage(*doc))) return any;
    if (result != RecordDialogResult::Next) return any;
    // The next take goes after this one.
    const int32_t next = applied ? doc->selectionEnd : doc->cursor;
    setSelection(*doc, next, next, next);
    host.documentChanged(doc);
  }
}

}  // namespace tv
