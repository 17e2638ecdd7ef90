// Items of the dialog "TTSInDlg" (shared by SpeechDialog.rc and the code).
#pragma once

#define IDC_SPEECH_TEXT 101
#define IDC_SPEECH_VOICE 102
