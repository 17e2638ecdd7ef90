// `trelvox-cli recover`: the unsaved documents of an editor that died, for a user whose editor
// cannot start. `--list [DOSSIER]` shows the crashed sessions in a working folder; `recover
// DOSSIER SORTIE.wav…` writes the documents of one session's folder, in window order, one per
// output, through the same journal reader as the editor. Nothing in the folder is changed.
#pragma once
#include <ostream>
#include <string>
#include <vector>

namespace tv::cli {

int runRecoverCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tv::cli
