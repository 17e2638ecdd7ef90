// The dialogs of "Plugiciel VST": the chooser (folder `VSTFolder`, its browser, the plug-ins found
// there) and "LVSTEditor" (the plug-in's own editor window, or the list of its parameters).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "effects/VstLibrary.h"
#include "settings/Settings.h"

namespace tv {

// The chosen module's path, or empty when cancelled or when the folder holds no plug-in. The
// folder is stored in `Settings` `VSTFolder` on OK.
std::string runVstChooser(HWND parent, ISettings& settings, IVstLibrary& library);

// The plug-in's editor (opcode 14 in the dialog window) or its parameter list ("%f", a double-click
// asks "Please input the new value"). On OK, `values` holds every parameter's value (the list's
// rows); false when cancelled.
bool runVstEditor(HWND parent, VstPlugin& plugin, std::vector<VstParameterValue>& values);

}  // namespace tv
