// "TTSInDlg" over its model: the list filled and the stored entry selected on opening; OK hands
// the text and the entry to the model and closes only when the speech is ready.
#pragma once
#include <windows.h>

#include "speech/TextToSpeech.h"

namespace tv {

// True when the model accepted an OK; false on Cancel.
bool runSpeechDialog(HWND parent, SpeechDialogModel& model);

}  // namespace tv
