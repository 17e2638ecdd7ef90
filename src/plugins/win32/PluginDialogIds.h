// Items of the plug-in hosts' dialogs (shared by PluginDialogs.rc and the code).
#pragma once

#define IDC_DMO_LIST 1101
#define IDC_DMO_PROPERTIES 1102
