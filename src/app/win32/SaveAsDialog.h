// The Save As file dialog: its types come from the format table, and the typed name follows the
// chosen type (nameForSaveType) both while the dialog is open and once it is accepted.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace tv {

// Asks for the name to save under. `initialName` fills the name box and picks the type; the folder
// is the one stored under "SaveAsDir" and the chosen folder is stored there again. Nullopt when
// the user cancelled. With `askOverwrite`, replacing a file is confirmed, also for a name whose
// extension the chosen type changed (the dialog itself only asks about the name as typed).
std::optional<std::string> askSaveAsPath(HWND owner, const std::string& initialName, const wchar_t* title,
                                         bool askOverwrite = true);

}  // namespace tv
