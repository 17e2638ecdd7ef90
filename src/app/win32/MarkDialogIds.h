// Items of the bookmark and region dialogs (shared by MarkDialogs.rc and MarkDialogs.cpp).
#pragma once

#define IDC_NAME_PROMPT   100
#define IDC_NAME_EDIT     101
#define IDC_PICK_LIST     101
#define IDC_EXPORT_FOLDER 101
#define IDC_EXPORT_BROWSE 102
#define IDC_EXPORT_FORMAT 103
#define IDC_ASM_REGIONS   101
#define IDC_ASM_PLAY      102
#define IDC_ASM_LIST      115
#define IDC_ASM_ADD       116
#define IDC_ASM_REMOVE    117
#define IDC_ASM_GAP       118
#define IDC_GAP_TIME      101
#define IDC_GAP_ON        102
