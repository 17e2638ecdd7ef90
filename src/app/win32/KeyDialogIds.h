// Identifiers of the key dialogs (one key's macro, and the key capture) and their controls, shared
// by AppResources.rc and KeyDialogs.cpp.
#pragma once

#define IDD_MACRO                    30
#define IDC_MACRO_KEY                101  // the key's name
#define IDC_MACRO_CHANGE_KEY         102
#define IDC_MACRO_LIST               103  // the macro's commands, in order
#define IDC_MACRO_ADD                104
#define IDC_MACRO_REMOVE             105
#define IDC_MACRO_COMMANDS           106  // the commands a macro can hold

#define IDC_KEY_CAPTURE              101  // the capture control of "LKeyChangeDlg"
