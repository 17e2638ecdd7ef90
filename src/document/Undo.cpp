#include "document/Undo.h"

namespace tv {

namespace {

int slotAfter(int index, int steps) { return (index + steps) & (kUndoSlots - 1); }

void emptySlot(UndoSlot& slot) {
  clearSound(slot.sound);
  slot.label.clear();
}

void restore(AudioDocument& doc, const UndoSlot& slot) {
  copySound(slot.sound, doc.sound);
  doc.modified = slot.modified;
  doc.selectionStart = slot.selectionStart;
  doc.selectionEnd = slot.selectionEnd;
  doc.cursor = slot.cursor;
  doc.viewStart = slot.viewStart;
  doc.viewEnd = slot.viewEnd;
}

}  // namespace

void saveUndoState(AudioDocument& doc, const std::string& label) {
  doc.undoIndex = slotAfter(doc.undoIndex, 1);
  UndoSlot& slot = doc.undoSlots[doc.undoIndex];
  copySound(doc.sound, slot.sound);  // releases the slot's previous blocks first
  slot.modified = doc.modified;
  slot.selectionStart = doc.selectionStart;
  slot.selectionEnd = doc.selectionEnd;
  slot.cursor = doc.cursor;
  slot.viewStart = doc.viewStart;
  slot.viewEnd = doc.viewEnd;
  slot.label = label;
  emptySlot(doc.undoSlots[slotAfter(doc.undoIndex, 1)]);
  emptySlot(doc.undoSlots[slotAfter(doc.undoIndex, 2)]);
}

void beginEdit(AudioDocument& doc, const std::string& label) {
  saveUndoState(doc, label);
  doc.modified = 1;
}

bool canUndo(const AudioDocument& doc) { return !doc.undoSlots[doc.undoIndex].label.empty(); }

bool canRedo(const AudioDocument& doc) { return !doc.undoSlots[slotAfter(doc.undoIndex, 2)].label.empty(); }

bool undo(AudioDocument& doc) {
  const int i = doc.undoIndex;
  if (doc.undoSlots[i].label.empty()) return false;
  if (doc.undoSlots[slotAfter(i, 1)].label.empty()) {
    // Nothing undone since the last change: keep the present state so that it can be redone.
    saveUndoState(doc, "Redo");
    doc.undoIndex = i;
  }
  restore(doc, doc.undoSlots[doc.undoIndex]);
  doc.undoIndex = slotAfter(doc.undoIndex, -1);
  return true;
}

bool redo(AudioDocument& doc) {
  const int i = doc.undoIndex;
  const UndoSlot& next = doc.undoSlots[slotAfter(i, 2)];
  if (next.label.empty()) return false;
  restore(doc, next);
  doc.undoIndex = slotAfter(i, 1);
  return true;
}

void markDocumentSaved(AudioDocument& doc) {
  doc.modified = 0;
  // After an undo or redo the slot after undoIndex is the state just restored, which is what was
  // saved; after an edit that slot is empty. Every other state differs from the file.
  const int current = slotAfter(doc.undoIndex, 1);
  for (int i = 0; i < kUndoSlots; ++i)
    if (!doc.undoSlots[i].label.empty()) doc.undoSlots[i].modified = i == current ? 0 : 1;
}

UndoMenuState undoMenuState(const AudioDocument* doc) {
  UndoMenuState state;
  state.undoText = "Annuler " + (doc ? doc->undoSlots[doc->undoIndex].label : std::string()) + "\tCtrl+Z";
  if (!doc) return state;
  state.undoEnabled = canUndo(*doc);
  state.redoEnabled = canRedo(*doc);
  if (state.redoEnabled) state.redoText = "Rétablir " + doc->undoSlots[slotAfter(doc->undoIndex, 1)].label + "\tCtrl+Y";
  return state;
}

}  // namespace tv
