// Control identifiers of the VST dialogs, shared by VstDialogs.rc and the dialog code.
#pragma once

#define TV_VST_FOLDER 301   // the folder field
#define TV_VST_BROWSE 302   // "..." : the folder browser
#define TV_VST_LIST 303     // the plug-ins of the folder
#define TV_VST_PARAMS 310   // the parameter list of "LVSTEditor"
#define TV_VST_VALUE 320    // the new value's field
