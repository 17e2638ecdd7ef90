#include "document/win32/EditDialogsWin32.h"

#include <commctrl.h>

#include <functional>

#include "core/win32/WideText.h"
#include "document/win32/EditDialogIds.h"

namespace tv {

namespace {

std::string itemText(HWND dialog, int item) { return windowText(GetDlgItem(dialog, item)); }

void refuse(HWND dialog, int item, const Refusal& r) {
  MessageBoxW(dialog, wide(r.text).c_str(), wide(r.caption).c_str(), MB_OK | MB_ICONERROR);
  SetFocus(GetDlgItem(dialog, item));
}

// One procedure for the small dialogs: `init` fills the items, `ok` returns a refusal (with the
// item to focus) or nothing to close the dialog.
struct SimpleDialog {
  std::function<void(HWND)> init;
  std::function<std::optional<Refusal>(HWND, int& item)> ok;
  std::function<void(HWND, int id, int code)> command;
};

INT_PTR CALLBACK simpleProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* d = reinterpret_cast<SimpleDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      d = reinterpret_cast<SimpleDialog*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      d->init(dialog);
      return TRUE;
    case WM_COMMAND:
      if (!d) break;
      if (LOWORD(wParam) == IDOK) {
        int item = 0;
        if (auto r = d->ok(dialog, item)) {
          refuse(dialog, item, *r);
          return TRUE;
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      if (d->command) d->command(dialog, LOWORD(wParam), HIWORD(wParam));
      break;
    default:
      break;
  }
  return FALSE;
}

bool show(HWND parent, const wchar_t* name, SimpleDialog& d) {
  return DialogBoxParamW(GetModuleHandleW(nullptr), name, parent, simpleProc, reinterpret_cast<LPARAM>(&d)) == IDOK;
}

void setInt(HWND dialog, int item, int32_t v) { SetDlgItemTextW(dialog, item, std::to_wstring(v).c_str()); }

int32_t checkedMode(HWND dialog) {
  if (IsDlgButtonChecked(dialog, IDC_EDIT_FADE_OUT) == BST_CHECKED) return kFadeAtEnd;
  if (IsDlgButtonChecked(dialog, IDC_EDIT_MIX_OVER) == BST_CHECKED) return kMixOver;
  return kLengthenDocument;
}

}  // namespace

bool runMixDialog(HWND parent, MixDialogModel& model) {
  SimpleDialog d;
  auto enableFade = [&model](HWND dialog) {
    EnableWindow(GetDlgItem(dialog, IDC_EDIT_FADE_FRAMES), model.fadeEnabled(checkedMode(dialog)));
  };
  d.init = [&](HWND dialog) {
    SetWindowTextW(dialog, wide(model.title()).c_str());
    const MixParams& p = model.params();
    setInt(dialog, IDC_EDIT_VOLUME, p.volume);
    setInt(dialog, IDC_EDIT_FADE_FRAMES, p.fadeFrames);
    const int radio = p.mode == kFadeAtEnd ? IDC_EDIT_FADE_OUT : p.mode == kMixOver ? IDC_EDIT_MIX_OVER : IDC_EDIT_LENGTHEN;
    CheckRadioButton(dialog, IDC_EDIT_MIX_OVER, IDC_EDIT_FADE_OUT, radio);
    for (int id : {IDC_EDIT_LENGTHEN, IDC_EDIT_MIX_OVER, IDC_EDIT_FADE_OUT})
      EnableWindow(GetDlgItem(dialog, id), model.choicesEnabled());
    HWND pan = GetDlgItem(dialog, IDC_EDIT_PAN);
    SendMessageW(pan, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    SendMessageW(pan, TBM_SETTICFREQ, 50, 0);
    SendMessageW(pan, TBM_SETPOS, TRUE, p.pan);
    EnableWindow(pan, model.panEnabled());
    enableFade(dialog);
  };
  d.command = [&](HWND dialog, int id, int) {
    if (id == IDC_EDIT_LENGTHEN || id == IDC_EDIT_MIX_OVER || id == IDC_EDIT_FADE_OUT) enableFade(dialog);
  };
  d.ok = [&](HWND dialog, int& item) {
    const int32_t pan = static_cast<int32_t>(SendMessageW(GetDlgItem(dialog, IDC_EDIT_PAN), TBM_GETPOS, 0, 0));
    auto r = model.accept(itemText(dialog, IDC_EDIT_VOLUME), checkedMode(dialog), itemText(dialog, IDC_EDIT_FADE_FRAMES), pan);
    item = r && r->text.find("Volume") != std::string::npos ? IDC_EDIT_VOLUME : IDC_EDIT_FADE_FRAMES;
    return r;
  };
  return show(parent, L"LPasteMixDialog", d);
}

bool runSilenceDialog(HWND parent, SilenceDialogModel& model) {
  SimpleDialog d;
  d.init = [&](HWND dialog) { setInt(dialog, IDC_EDIT_SILENCE_MS, model.milliseconds()); };
  d.ok = [&](HWND dialog, int& item) {
    item = IDC_EDIT_SILENCE_MS;
    return model.accept(itemText(dialog, IDC_EDIT_SILENCE_MS));
  };
  return show(parent, L"LSilenceDialog", d);
}

bool runRepeatDialog(HWND parent, RepeatDialogModel& model) {
  SimpleDialog d;
  d.init = [&](HWND dialog) { setInt(dialog, IDC_EDIT_REPEAT_TIMES, model.times()); };
  d.ok = [&](HWND dialog, int& item) {
    item = IDC_EDIT_REPEAT_TIMES;
    return model.accept(itemText(dialog, IDC_EDIT_REPEAT_TIMES));
  };
  return show(parent, L"LRepeatDialog", d);
}

bool runAutoSplitDialog(HWND parent, AutoSplitDialogModel& model) {
  SimpleDialog d;
  d.init = [&](HWND dialog) {
    setInt(dialog, IDC_EDIT_SPLIT_LEVEL, model.thresholdDb());
    setInt(dialog, IDC_EDIT_SPLIT_SILENCE, model.durationMs());
  };
  d.ok = [&](HWND dialog, int& item) {
    item = IDC_EDIT_SPLIT_SILENCE;
    return model.accept(itemText(dialog, IDC_EDIT_SPLIT_LEVEL), itemText(dialog, IDC_EDIT_SPLIT_SILENCE));
  };
  return show(parent, L"LAutoSplitDialog", d);
}

}  // namespace tv
