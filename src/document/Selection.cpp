/*
 * Keeps a document's selection, cursor, marks and view range consistent. Most commands go through
 * setSelection, which stores the two ends in order. SpecifiedRangeDialog instead writes typed
 * times straight into the record without ordering them, so the record can hold start > end;
 * selectedRange and selectionLength tolerate that. The dialog remembers the ends it opened with so
 * that cancel can put them back.
 */
#include "document/Selection.h"

#include <algorithm>

#include "core/Int.h"
#include "document/Time.h"

namespace tv {

// For example (500, 100, c) stores 100 as the start and 500 as the end, whichever end the caller
// named first.
void setSelection(AudioDocument& doc, int32_t a, int32_t b, int32_t cursor) {
  doc.selectionStart = std::min(a, b);
  doc.selectionEnd = std::max(a, b);
  doc.cursor = cursor;
}

bool hasSelection(const AudioDocument& doc) { return doc.selectionStart < doc.selectionEnd; }

// Each end is bounded on its own, and the two are not reordered afterwards.
void clampSelection(AudioDocument& doc) {
  if (doc.selectionStart < 0) doc.selectionStart = 0;
  const int32_t length = soundLength(doc.sound);
  if (doc.selectionEnd > length) doc.selectionEnd = length;
}

FrameRange selectedRange(const AudioDocument& doc) {
  return {std::min(doc.selectionStart, doc.selectionEnd), std::max(doc.selectionStart, doc.selectionEnd)};
}

int32_t selectionLength(const AudioDocument& doc) {
  const FrameRange r = selectedRange(doc);
  return saturate32(int64_t{r.end} - int64_t{r.start});
}

// The cursor stays where it was; the view is widened to the whole sound as well.
void selectAll(AudioDocument& doc) {
  const int32_t length = soundLength(doc.sound);
  setSelection(doc, 0, length, doc.cursor);
  setViewRange(doc, 0, length);
}

void selectFromStart(AudioDocument& doc) { setSelection(doc, 0, doc.cursor, doc.cursor); }

void selectToEnd(AudioDocument& doc) { setSelection(doc, doc.cursor, soundLength(doc.sound), doc.cursor); }

// The cursor moves to mark1, so after marking either position it sits on the first mark.
void applyMarkedSelection(AudioDocument& doc) { setSelection(doc, doc.mark1, doc.mark2, doc.mark1); }

void markFirstPosition(AudioDocument& doc) {
  doc.mark1 = doc.cursor;
  applyMarkedSelection(doc);
}

void markSecondPosition(AudioDocument& doc) {
  doc.mark2 = doc.cursor;
  applyMarkedSelection(doc);
}

// Each side is clamped separately, so a start beyond the length is kept as it is.
void setViewRange(AudioDocument& doc, int32_t start, int32_t end) {
  doc.viewStart = std::max(start, 0);
  doc.viewEnd = std::min(end, soundLength(doc.sound));
}

// The opening ends are captured here because fieldChanged overwrites the document's ends live.
SpecifiedRangeDialog::SpecifiedRangeDialog(AudioDocument& doc)
    : doc_(doc), openedStart_(doc.selectionStart), openedEnd_(doc.selectionEnd) {}

std::string SpecifiedRangeDialog::startText() const {
  return formatTime(framesToMs(doc_.selectionStart, doc_.sound.sampleRate));
}

std::string SpecifiedRangeDialog::endText() const {
  return formatTime(framesToMs(doc_.selectionEnd, doc_.sound.sampleRate));
}

void SpecifiedRangeDialog::fieldChanged(Field field, const std::string& text) {
  // Ignoring an empty text keeps a field that is being cleared for retyping from moving its end to
  // frame 0.
  if (text.empty()) return;
  const int32_t frames = msToFrames(parseTime(text), doc_.sound.sampleRate);
  if (field == Field::Start) doc_.selectionStart = frames;
  else doc_.selectionEnd = frames;
}

// Unlike fieldChanged, an empty field goes through parseTime and becomes 0.
void SpecifiedRangeDialog::ok(const std::string& startText, const std::string& endText) {
  doc_.selectionStart = msToFrames(parseTime(startText), doc_.sound.sampleRate);
  doc_.selectionEnd = msToFrames(parseTime(endText), doc_.sound.sampleRate);
}

void SpecifiedRangeDialog::cancel() {
  doc_.selectionStart = openedStart_;
  doc_.selectionEnd = openedEnd_;
}

}  // namespace tv
