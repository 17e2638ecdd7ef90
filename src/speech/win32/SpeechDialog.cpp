#include "speech/win32/SpeechDialog.h"

#include "core/win32/DialogValues.h"
#include "core/win32/FormDialog.h"
#include "core/win32/WideText.h"
#include "speech/win32/SpeechDialogIds.h"

namespace tv {

bool runSpeechDialog(HWND parent, SpeechDialogModel& model) {
  FormDialog form;
  form.init = [&](HWND dialog) {
    HWND combo = GetDlgItem(dialog, IDC_SPEECH_VOICE);
    for (const VoiceEntry& v : model.voices()) addComboRow(combo, v.name);
    if (model.initialIndex() >= 0) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(model.initialIndex()), 0);
    SetFocus(GetDlgItem(dialog, IDC_SPEECH_TEXT));
  };
  // OK is handled here rather than through a refusal: the model has shown its own message (or none
  // after a cancel), and the dialog simply stays open for another voice or text.
  form.command = [&](HWND dialog, int id, int) {
    if (id != IDOK) return false;
    const std::string text = windowText(GetDlgItem(dialog, IDC_SPEECH_TEXT));
    const int index = static_cast<int>(SendDlgItemMessageW(dialog, IDC_SPEECH_VOICE, CB_GETCURSEL, 0, 0));
    if (model.accept(text, index)) EndDialog(dialog, IDOK);
    return true;
  };
  return runFormDialog(parent, L"TTSInDlg", form) == IDOK;
}

}  // namespace tv
