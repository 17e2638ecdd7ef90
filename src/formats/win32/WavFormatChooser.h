// The WAV format chooser ("Sélectionner Fichier au Format Wave"): the system's ACM chooser,
// started from the record given and shown again, after "Format Non Disponible", until the user
// picks a format the system can encode or cancels.
#pragma once
#include <windows.h>

#include "formats/WavFormat.h"

namespace tv {

// True when a usable format was chosen (the record is updated and stored in "WavCodec.wff").
bool ChooseWavFormat(WavFormat& format, HWND owner);
// The system chooser once; false when cancelled.
bool showAcmFormatChooser(WavFormat& format, HWND owner);

}  // namespace tv
