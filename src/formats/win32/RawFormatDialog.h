// The raw-format dialog ("LRawDlg"); what it accepts is decided by validateRawDialog.
#pragma once
#include <windows.h>

#include <string>

#include "formats/LoadDispatch.h"
#include "formats/RawFormat.h"

namespace tv {

// Shows `raw`; on OK with an accepted rate stores the choice into `raw` and into the settings
// section and returns true. A refused rate is shown in a box captioned "Valeur Invalide" and the
// dialog stays open. False on Cancel, `raw` unchanged.
bool ShowRawFormatDialog(ISettings& settings, RawSettings& raw, const std::string& section, HWND owner);

// The load dispatcher's raw-format question in the editor: the dialog over the active window (the
// progress dialog of the load), storing into the settings store.
class RawFormatDialogAsker final : public IRawFormatAsker {
 public:
  bool ask(RawSettings& raw, const std::string& section) override {
    return ShowRawFormatDialog(settingsStore(), raw, section, GetActiveWindow());
  }
};

}  // namespace tv
