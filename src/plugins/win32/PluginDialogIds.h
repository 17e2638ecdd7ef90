// Items of the plug-in hosts' dialogs (shared by PluginDialogs.rc and the code).
#pragma once

#define IDC_DMO_LIST 1101
#define IDC_DMO_PROPERTIES 1102
#define IDC_PROPERTY_TABS 1110   // the property frame's page tabs
#define IDC_PROPERTY_APPLY 1111  // "Appliquer": the changed pages applied, the frame stays open
