// The document's two dialogs; their decisions live in the portable models they drive.
#pragma once
#include <windows.h>

#include <functional>

#include "document/DocumentCreate.h"
#include "document/Selection.h"

namespace tv {

// "Nouveau Fichier" (or "Régler les Paramètres par Défaut", after the model's purpose). A rate the
// model refuses is shown in a box captioned "Valeur Invalide" and the dialog stays open. False on
// Cancel.
bool runNewFileDialog(HWND parent, NewFileDialogModel& model);

// "Sélectionner le Délai Spécifié": each edit is stored into the document at once and `changed`
// is called so the window can show it. False on Cancel (the opening selection is restored).
bool runSpecifiedRangeDialog(HWND parent, AudioDocument& doc, const std::function<void()>& changed);

}  // namespace tv
