// "DirectX": a media object chosen by the user applied to the selection. Unlike the catalog's
// effects the undo state is saved only once the object has processed the whole selection, so a run
// that fails (the object refuses its types, a call fails) leaves the document and its undo history
// exactly as they were, with the failure message shown.
//   1. no active document: nothing; no selection: the whole document is selected;
//   2. the chooser (Cancel, or no object: nothing changes);
//   3. the selection is copied, and the copy pumped through the object under the progress dialog;
//   4. on success: beginEdit("DirectX Effects"), the selection replaced by the processed copy,
//      finishEdit(selection start, half a second of preroll).
#pragma once
#include <functional>

#include "commands/EffectCommand.h"
#include "plugins/DmoFilter.h"

namespace tv {

constexpr const char* kDirectXUndoLabel = "DirectX Effects";
constexpr const char* kDirectXProgressTitle = "Application de l'Effet DirectX.";
constexpr const char* kDirectXFailureText = "ECHEC de l'Application de l'Effet DirectX";
constexpr const char* kDirectXFailureCaption = "DirectX";

// Shows the chooser and returns the chosen object, ready to be prepared for this run, or null.
using DmoChooser = std::function<IDmo*()>;

EffectCommandResult runDirectXCommand(IEffectHost& host, const DmoChooser& choose);

}  // namespace tv
