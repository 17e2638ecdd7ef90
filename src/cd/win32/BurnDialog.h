// The "Burn CD" dialog ("LCDAudioBurnDlg") and the system burner's presence.
#pragma once
#include <windows.h>

#include "cd/Recorder.h"
#include "cd/ScsiDevice.h"

namespace tv {

// True when the system's CD-burning component exists and reports a recordable drive (never under
// Wine, which has no such component).
bool systemBurnerAvailable();

// Shows the dialog over `drives` with `settings`; OK stores the choices in `settings` and returns
// true. The drive, speed, erase and overburn controls are enabled only for the own burner; the
// system burner's choice is greyed when `systemAvailable` is false.
bool runBurnDialog(HWND parent, HINSTANCE instance, ICdDrives& drives, bool systemAvailable, RecorderSettings& settings);

}  // namespace tv
