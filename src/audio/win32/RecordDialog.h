// The modal recording dialog "LRecordDlg": records takes from the chosen input through a
// Recorder, plays them back through its own Player, shows the levels and the take in an
// "LWaveWindow", and offers the input device, line and volume through the mixer.
#pragma once
#include <windows.h>

#include <string>

#include "store/Sound.h"

namespace tv {

// Messages of the dialog, shown in boxes captioned "Trelvox".
extern const char* const kNoRecordDeviceMessage;
extern const char* const kRecordStartFailedMessage;

// Runs the dialog for a document of `rate` and `channels` named `name`; `take` receives what was
// recorded (whatever way the dialog ends). Returns 1 (Enter), 2 ("Enregistrer Suivant", F5) or
// 0 (closed).
int runRecordDialog(HWND parent, const std::string& name, int32_t rate, int channels, Sound& take);


}  // namespace tv
