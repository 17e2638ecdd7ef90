// How the effect dialogs refuse a value: the "Valeur Invalide" box with an information icon (the
// edit dialogs use an error icon).
#pragma once
#include <string>

#include "core/win32/DialogValues.h"

namespace tv {

inline FieldRefusal effectRefusal(int item, const std::string& reason) {
  return FieldRefusal{item, reason, "Valeur Invalide", MB_ICONINFORMATION};
}

inline void refuseEffectValue(HWND dialog, int item, const std::string& reason) {
  refuseField(dialog, effectRefusal(item, reason));
}

}  // namespace tv
