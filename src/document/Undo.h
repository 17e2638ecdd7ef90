// The undo ring: eight slots per document, each a deep copy of the segment chain (block
// references, never samples) with the selection, cursor, view and modified flag. undoIndex names
// the slot holding the state before the latest change still applied; an empty slot always
// separates the newest states from the oldest, which allows five undos in a row.
#pragma once
#include <string>

#include "document/AudioDocument.h"

namespace tv {

void saveUndoState(AudioDocument& doc, const std::string& label);
// What every changing command does once, after its dialogs and before it touches the sound: save a
// state under its label and mark the document modified. The caller refreshes title and menus.
void beginEdit(AudioDocument& doc, const std::string& label);
bool canUndo(const AudioDocument& doc);
bool canRedo(const AudioDocument& doc);
bool undo(AudioDocument& doc);
bool redo(AudioDocument& doc);

// After a successful save: the document is unmodified, and every state already in the ring other
// than the present one now differs from the file, so restoring one of them marks the document
// modified again. States saved later record their own flag.
void markDocumentSaved(AudioDocument& doc);

struct UndoMenuState {
  std::string undoText;  // "Annuler %s\tCtrl+Z" (item 2001)
  bool undoEnabled = false;
  std::string redoText;  // "Rétablir %s\tCtrl+Y" (item 2033), empty when there is nothing to redo
  bool redoEnabled = false;
};
// The texts and states of the two menu items; `doc` is null when no document is open.
UndoMenuState undoMenuState(const AudioDocument* doc);

}  // namespace tv
