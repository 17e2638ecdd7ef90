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

// A refused field: the item that gets the focus back, the reason, the box's caption and icon (the
// edit dialogs show the box with an error icon, the effect dialogs with an information icon).
struct FieldRefusal {
  int item;
  std::string reason;
  std::string caption = "Valeur Invalide";
  UINT icon = MB_ICONERROR;
};

inline void refuseField(HWND dialog, const FieldRefusal& refusal) {
  MessageBoxW(dialog, wide(refusal.reason).c_str(), wide(refusal.caption).c_str(), MB_OK | refusal.icon);
  SetFocus(GetDlgItem(dialog, refusal.item));
}

inline void refuseDialogValue(HWND dialog, int item, const std::string& reason, UINT icon = MB_ICONERROR) {
  refuseField(dialog, {item, reason, "Valeur Invalide", icon});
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
