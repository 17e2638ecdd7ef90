// The selection model of a document. The window and menu refresh that follows each operation is
// the caller's (the document window).
#pragma once
#include <cstdint>
#include <string>

#include "document/AudioDocument.h"

namespace tv {

// selectionStart = min(a, b), selectionEnd = max(a, b), cursor as given.
void setSelection(AudioDocument& doc, int32_t a, int32_t b, int32_t cursor);
bool hasSelection(const AudioDocument& doc);
// Start below 0 becomes 0, end beyond the sound becomes its length (copy and cut do this first).
void clampSelection(AudioDocument& doc);

// The range a command works on: the two stored ends in order. The typed-time dialog stores its
// values as typed, so the record may hold start > end; no command may read that as "no selection".
struct FrameRange {
  int32_t start = 0, end = 0;
  bool empty() const { return start >= end; }
};
FrameRange selectedRange(const AudioDocument& doc);
// The number of frames between the two ends, whatever their order, computed in 64 bits: typed times
// may put the ends at opposite extremes of the int32 range, whose distance int32 cannot hold
// (saturated to its largest value).
int32_t selectionLength(const AudioDocument& doc);

void selectAll(AudioDocument& doc);         // "Tout Sélectionner": also shows the whole sound
void selectFromStart(AudioDocument& doc);   // "Sélectionner depuis le Début"
void selectToEnd(AudioDocument& doc);       // "Sélectionner jusqu'à la Fin"
void markFirstPosition(AudioDocument& doc);   // mark1 = cursor, then the marked selection
void markSecondPosition(AudioDocument& doc);  // mark2 = cursor, then the marked selection
void applyMarkedSelection(AudioDocument& doc);  // "Sélection de Marque de Rappel": (mark1, mark2, mark1)
// viewStart = max(start, 0), viewEnd = min(end, length).
void setViewRange(AudioDocument& doc, int32_t start, int32_t end);

// The logic of the dialog "Sélectionner le Délai Spécifié" (a start and an end field): the fields show
// the selection's ends as times; while the user edits a field its text, if not empty, is stored at
// once (the window shows the change live); OK stores both (an empty field gives 0); Cancel puts
// back the selection the dialog opened with.
class SpecifiedRangeDialog {
 public:
  enum class Field { Start, End };

  explicit SpecifiedRangeDialog(AudioDocument& doc);
  std::string startText() const;
  std::string endText() const;
  void fieldChanged(Field field, const std::string& text);
  void ok(const std::string& startText, const std::string& endText);
  void cancel();

 private:
  AudioDocument& doc_;
  int32_t openedStart_, openedEnd_;
};

}  // namespace tv
