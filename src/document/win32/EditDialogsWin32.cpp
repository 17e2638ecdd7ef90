/*
 * Win32 front ends for the paste-mix, silence, repeat and automatic split dialogs. Each one loads
 * its controls from the model in init. On accept it reads the texts back and hands them to
 * model.accept. A refusal becomes a FieldRefusal, which shows an error box and returns the focus
 * to one field. Only the mix dialog reacts to commands while it is open, to enable or disable the
 * fade length.
 */
#include "document/win32/EditDialogsWin32.h"

#include <commctrl.h>

#include <functional>

#include "core/win32/FormDialog.h"
#include "core/win32/WideText.h"
#include "document/win32/EditDialogIds.h"

namespace tv {

namespace {

// Item numbers repeat across dialogs (101 is the volume, silence, repeat and level field), which
// works because each lookup is within one dialog.
std::string itemText(HWND dialog, int item) { return windowText(GetDlgItem(dialog, item)); }

// The model's refusal, with the field that gets the focus back.
std::optional<FieldRefusal> refusalAt(int item, const std::optional<Refusal>& r) {
  if (!r) return std::nullopt;
  // The model's text and caption are shown with the error icon.
  return FieldRefusal{item, r->text, r->caption, MB_ICONERROR};
}

bool show(HWND parent, const wchar_t* name, FormDialog& d) { return runFormDialog(parent, name, d) == IDOK; }

void setInt(HWND dialog, int item, int32_t v) { SetDlgItemTextW(dialog, item, std::to_wstring(v).c_str()); }

int32_t checkedMode(HWND dialog) {
  // Fade-out is tested first, then mix-over, so when no button is checked the mode falls back to
  // lengthening.
  if (IsDlgButtonChecked(dialog, IDC_EDIT_FADE_OUT) == BST_CHECKED) return kFadeAtEnd;
  if (IsDlgButtonChecked(dialog, IDC_EDIT_MIX_OVER) == BST_CHECKED) return kMixOver;
  return kLengthenDocument;
}

}  // namespace

bool runMixDialog(HWND parent, MixDialogModel& model) {
  FormDialog d;
  auto enableFade = [&model](HWND dialog) {
    // The fade length field is enabled only when the model allows a fade for the mode currently
    // checked.
    EnableWindow(GetDlgItem(dialog, IDC_EDIT_FADE_FRAMES), model.fadeEnabled(checkedMode(dialog)));
  };
  d.init = [&](HWND dialog) {
    SetWindowTextW(dialog, wide(model.title()).c_str());
    const MixParams& p = model.params();
    setInt(dialog, IDC_EDIT_VOLUME, p.volume);
    setInt(dialog, IDC_EDIT_FADE_FRAMES, p.fadeFrames);
    const int radio = p.mode == kFadeAtEnd ? IDC_EDIT_FADE_OUT : p.mode == kMixOver ? IDC_EDIT_MIX_OVER : IDC_EDIT_LENGTHEN;
    // The range 102 to 104 also covers IDC_EDIT_LENGTHEN (103), so exactly one of the three
    // buttons ends up checked.
    CheckRadioButton(dialog, IDC_EDIT_MIX_OVER, IDC_EDIT_FADE_OUT, radio);
    for (int id : {IDC_EDIT_LENGTHEN, IDC_EDIT_MIX_OVER, IDC_EDIT_FADE_OUT})
      EnableWindow(GetDlgItem(dialog, id), model.choicesEnabled());
    HWND pan = GetDlgItem(dialog, IDC_EDIT_PAN);
    SendMessageW(pan, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    // With the range 0 to 100 and a tick every 50, the marks fall at the left, the centre and the
    // right.
    SendMessageW(pan, TBM_SETTICFREQ, 50, 0);
    SendMessageW(pan, TBM_SETPOS, TRUE, p.pan);
    EnableWindow(pan, model.panEnabled());
    enableFade(dialog);
  };
  d.command = [&](HWND dialog, int id, int) {
    if (id == IDC_EDIT_LENGTHEN || id == IDC_EDIT_MIX_OVER || id == IDC_EDIT_FADE_OUT) enableFade(dialog);
    // Returning false lets the radio buttons keep their default handling after the fade field is
    // updated.
    return false;
  };
  d.accept = [&](HWND dialog) {
    const int32_t pan = static_cast<int32_t>(SendMessageW(GetDlgItem(dialog, IDC_EDIT_PAN), TBM_GETPOS, 0, 0));
    auto r = model.accept(itemText(dialog, IDC_EDIT_VOLUME), checkedMode(dialog), itemText(dialog, IDC_EDIT_FADE_FRAMES), pan);
    // A refusal whose text mentions "Volume" focuses the volume field; any other refusal focuses
    // the fade length.
    return refusalAt(r && r->text.find("Volume") != std::string::npos ? IDC_EDIT_VOLUME : IDC_EDIT_FADE_FRAMES, r);
  };
  return show(parent, L"LPasteMixDialog", d);
}

bool runSilenceDialog(HWND parent, SilenceDialogModel& model) {
  FormDialog d;
  d.init = [&](HWND dialog) { setInt(dialog, IDC_EDIT_SILENCE_MS, model.milliseconds()); };
  d.accept = [&](HWND dialog) { return refusalAt(IDC_EDIT_SILENCE_MS, model.accept(itemText(dialog, IDC_EDIT_SILENCE_MS))); };
  return show(parent, L"LSilenceDialog", d);
}

bool runRepeatDialog(HWND parent, RepeatDialogModel& model) {
  FormDialog d;
  d.init = [&](HWND dialog) { setInt(dialog, IDC_EDIT_REPEAT_TIMES, model.times()); };
  d.accept = [&](HWND dialog) { return refusalAt(IDC_EDIT_REPEAT_TIMES, model.accept(itemText(dialog, IDC_EDIT_REPEAT_TIMES))); };
  return show(parent, L"LRepeatDialog", d);
}

bool runAutoSplitDialog(HWND parent, AutoSplitDialogModel& model) {
  FormDialog d;
  d.init = [&](HWND dialog) {
    setInt(dialog, IDC_EDIT_SPLIT_LEVEL, model.thresholdDb());
    setInt(dialog, IDC_EDIT_SPLIT_SILENCE, model.durationMs());
  };
  d.accept = [&](HWND dialog) {
    // A refusal focuses the silence duration field, whichever of the two values was refused.
    return refusalAt(IDC_EDIT_SPLIT_SILENCE,
                     model.accept(itemText(dialog, IDC_EDIT_SPLIT_LEVEL), itemText(dialog, IDC_EDIT_SPLIT_SILENCE)));
  };
  return show(parent, L"LAutoSplitDialog", d);
}

}  // namespace tv
