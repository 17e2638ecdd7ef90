// "Convertisseur de Lot": the three-page wizard over the batch engine (batch/BatchRunner.h).
#pragma once
#include <windows.h>

#include <string>

namespace tv {

// Shows the wizard owned by `parent`; `script` (non-empty) is opened into the command list first.
// `userFolder` holds the remembered point lists ("equalizer.dat", "envelope.dat"). While the
// wizard is open another call only brings it to the front.
void runBatchWizard(HWND parent, const std::string& userFolder, const std::string& script = {});

}  // namespace tv
