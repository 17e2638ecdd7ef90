// "Fichier->Convertir le Taux d'Echantillonnage" and "Convertir les Canaux": the whole document
// converted as one undoable edit, over the same editor services as the effect commands.
#pragma once
#include <cstdint>

#include "commands/EffectCommand.h"

namespace tv {

constexpr const char* kConvertUndoLabel = "Conversion";

enum class ConvertResult { NoDocument, Unchanged, Done, Cancelled, Failed };

// The command: stops playback, saves the undo state, converts inside the progress dialog and
// carries the selection, cursor and view over to the new rate.
ConvertResult runConvertCommand(IEffectHost& host, int32_t rate, int channels);

}  // namespace tv
