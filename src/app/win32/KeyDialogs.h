// The two dialogs of the "Touches" page: the key capture "LKeyChangeDlg" and the macro dialog.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

#include "app/KeysFile.h"

namespace tv {

// The system's name of a key ("Ctrl+", "Alt+", "Shift+" and GetKeyNameText).
std::string keyDisplayName(uint32_t keyCode);
// Waits for a key; nothing when the user chose "Annuler" (or Esc).
std::optional<uint32_t> captureKey(HWND parent);
// Edits `record` (its key and commands); true on OK.
bool editMacro(HWND parent, KeyRecord& record);

}  // namespace tv
