// How every dialog refuses a value: the reason in a "Valeur Invalide" box, the focus back on the
// field, and the dialog stays open.
#pragma once
#include <windows.h>

#include <string>

#include "core/win32/WideText.h"

namespace tv {

inline void refuseDialogValue(HWND dialog, int item, const std::string& reason) {
  MessageBoxW(dialog, wide(reason).c_str(), L"Valeur Invalide", MB_OK | MB_ICONERROR);
  SetFocus(GetDlgItem(dialog, item));
}

}  // namespace tv
