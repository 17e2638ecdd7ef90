#include "core/win32/FormDialog.h"

namespace tv {

namespace {

INT_PTR CALLBACK formDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* form = reinterpret_cast<FormDialog*>(GetWindowLongPtrW(dialog, DWLP_USER));
  if (message == WM_INITDIALOG) {
    form = reinterpret_cast<FormDialog*>(lParam);
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    if (form->init) form->init(dialog);
    return TRUE;
  }
  if (!form) return FALSE;  // the messages before the initialisation
  if (message != WM_COMMAND) return form->message ? form->message(dialog, message, wParam, lParam) : FALSE;
  const int id = LOWORD(wParam);
  if (form->command && form->command(dialog, id, HIWORD(wParam))) return TRUE;
  if (id == IDOK) {
    if (form->accept) {
      if (const std::optional<FieldRefusal> refusal = form->accept(dialog)) {
        refuseField(dialog, *refusal);
        return TRUE;
      }
    }
    EndDialog(dialog, IDOK);
    return TRUE;
  }
  if (id == IDCANCEL) {
    if (form->cancelled) form->cancelled();
    EndDialog(dialog, IDCANCEL);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

INT_PTR runFormDialog(HWND parent, const wchar_t* name, FormDialog& form) {
  return DialogBoxParamW(GetModuleHandleW(nullptr), name, parent, formDialogProc, reinterpret_cast<LPARAM>(&form));
}

}  // namespace tv
