#include "formats/TempWav.h"

#include "core/Path.h"

namespace tv {

TempWavChoice chooseTempWav(const std::string& folder, ITempFiles& files, int maxNumber) {
  TempWavChoice choice;
  for (int n = 1; n <= maxNumber; ++n) {
    const std::string stem = "Temp" + std::to_string(n);
    const auto wav = joinPath(folder, stem + ".wav");
    const auto lck = joinPath(folder, stem + ".lck");
    if (!wav || !lck) {
      choice.error = "Le chemin du dossier temporaire \"" + folder + "\" est trop long.";
      return choice;
    }
    TempOpen outcome = TempOpen::Failed;
    std::unique_ptr<TempFileHandle> lock = files.createLock(*lck, &outcome);
    if (!lock) {
      if (outcome == TempOpen::InUse) continue;  // another load holds this number
      // Every other number would be refused alike: stop here rather than walk them all.
      choice.error = "Impossible de créer le fichier temporaire \"" + *lck + "\".";
      return choice;
    }
    // A WAV left by an earlier load is deleted and its number reused, unless a document still
    // reads it.
    if (files.exists(*wav)) {
      if (files.probeExclusive(*wav) == TempOpen::InUse || !files.remove(*wav)) continue;
    }
    choice.chosen = true;
    choice.number = n;
    choice.path = *wav;
    choice.lock = std::move(lock);
    return choice;
  }
  choice.error = "Aucun fichier temporaire libre dans le dossier \"" + folder + "\" (Temp1.wav à Temp" +
                 std::to_string(maxNumber) + ".wav sont tous utilisés).";
  return choice;
}

}  // namespace tv
