#include "document/win32/DocumentDialogs.h"

#include "core/win32/DialogValues.h"
#include "core/win32/WideText.h"

namespace tv {

namespace {

std::string itemText(HWND dialog, int item) { return windowText(GetDlgItem(dialog, item)); }

INT_PTR CALLBACK newFileProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* model = reinterpret_cast<NewFileDialogModel*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      model = reinterpret_cast<NewFileDialogModel*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetWindowTextW(dialog, wide(model->title()).c_str());
      SetDlgItemTextW(dialog, 101, std::to_wstring(model->sampleRate()).c_str());
      CheckRadioButton(dialog, 102, 103, model->channels() == 2 ? 103 : 102);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK && model) {
        const int channels = IsDlgButtonChecked(dialog, 103) == BST_CHECKED ? 2 : 1;
        if (auto refusal = model->accept(itemText(dialog, 101), channels)) {
          refuseDialogValue(dialog, 101, *refusal);
          return TRUE;
        }
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

struct RangeDialogState {
  SpecifiedRangeDialog model;
  const std::function<void()>& changed;
  bool filling = true;  // the texts set at start are not user edits
};

INT_PTR CALLBACK rangeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<RangeDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      state = reinterpret_cast<RangeDialogState*>(lParam);
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetDlgItemTextW(dialog, 101, wide(state->model.startText()).c_str());
      SetDlgItemTextW(dialog, 102, wide(state->model.endText()).c_str());
      state->filling = false;
      return TRUE;
    case WM_COMMAND:
      if (!state) break;
      if (HIWORD(wParam) == EN_CHANGE && !state->filling && (LOWORD(wParam) == 101 || LOWORD(wParam) == 102)) {
        state->model.fieldChanged(LOWORD(wParam), itemText(dialog, LOWORD(wParam)));
        if (state->changed) state->changed();
        return TRUE;
      }
      if (LOWORD(wParam) == IDOK) {
        state->model.ok(itemText(dialog, 101), itemText(dialog, 102));
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        state->model.cancel();
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

bool runNewFileDialog(HWND parent, NewFileDialogModel& model) {
  return DialogBoxParamW(GetModuleHandleW(nullptr), L"LNewFileDialog", parent, newFileProc,
                         reinterpret_cast<LPARAM>(&model)) == IDOK;
}

bool runSpecifiedRangeDialog(HWND parent, AudioDocument& doc, const std::function<void()>& changed) {
  RangeDialogState state{SpecifiedRangeDialog(doc), changed};
  const INT_PTR result = DialogBoxParamW(GetModuleHandleW(nullptr), L"LSelectTimeDialog", parent, rangeProc,
                                         reinterpret_cast<LPARAM>(&state));
  if (result != IDOK && result != IDCANCEL) state.model.cancel();  // the dialog could not open
  if (state.changed && result == IDCANCEL) state.changed();
  return result == IDOK;
}

}  // namespace tv
