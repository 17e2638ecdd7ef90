// The skeleton every modal dialog with fields follows: fill the items, and on OK read the fields,
// check them, and either refuse (the reason in a box, the focus back on the field, the dialog stays
// open) or store them and close.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>

#include "core/win32/DialogValues.h"

namespace tv {

struct FormDialog {
  // Fills the items from the values the dialog edits.
  std::function<void(HWND dialog)> init;
  // OK: reads and checks the fields; stores them and returns nothing, or returns why one is refused.
  // Without it OK just closes.
  std::function<std::optional<FieldRefusal>(HWND dialog)> accept;
  // Any other command, seen before OK and Cancel: true when it was handled.
  std::function<bool(HWND dialog, int id, int code)> command;
  // Cancel, just before the dialog closes.
  std::function<void()> cancelled;
  // Any message other than the initialisation and the commands: the dialog procedure's result.
  std::function<INT_PTR(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)> message;
};

// Runs the dialog of template `name` modally over `parent`: what it ended with (IDOK, IDCANCEL, or
// the code of a dialog that could not open).
INT_PTR runFormDialog(HWND parent, const wchar_t* name, FormDialog& form);

}  // namespace tv
