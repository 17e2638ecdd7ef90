// What dialogs share about their fields. How every dialog refuses a value: the reason in a
// "Valeur Invalide" box, the focus back on the field, and the dialog stays open.
#pragma once
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/win32/WideText.h"

namespace tv {

// The edit dialogs show the box with an error icon, the effect dialogs with an information icon.
inline void refuseDialogValue(HWND dialog, int item, const std::string& reason, UINT icon = MB_ICONERROR) {
  MessageBoxW(dialog, wide(reason).c_str(), L"Valeur Invalide", MB_OK | icon);
  SetFocus(GetDlgItem(dialog, item));
}

// A field read as a signed integer, as typed: "" and text that is not a number read as 0, and a
// number beyond 32 bits as the nearest end (so that a range check refuses it).
inline int32_t signedIntField(HWND dialog, int item) {
  const long long v = std::strtoll(windowText(GetDlgItem(dialog, item)).c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

inline void addComboRow(HWND combo, const std::string& text) {
  SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(text).c_str()));
}

}  // namespace tv
