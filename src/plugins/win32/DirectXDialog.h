// "LDirectXDlg": the installed audio-effect media objects in a combo (the first selected), a button
// that shows the chosen object's property pages, OK disabled when the list is empty.
#pragma once
#include <windows.h>

#include <optional>
#include <vector>

#include "plugins/win32/DmoObjects.h"

namespace tv {

// The index in `classes` chosen with OK; nothing on Cancel.
std::optional<size_t> runDirectXDialog(HWND parent, const std::vector<DmoClass>& classes, DmoInstances& instances);

}  // namespace tv
