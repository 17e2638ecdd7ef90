// Items of the batch converter's wizard pages and command picker (shared by BatchWizard.rc and
// BatchWizard.cpp).
#pragma once

#define IDC_BATCH_STEP          100
#define IDC_BATCH_STEP_NAME     101
// Step 1: the files.
#define IDC_BATCH_FILES         110
#define IDC_BATCH_ADD_FILES     111
#define IDC_BATCH_ADD_FOLDER    112
#define IDC_BATCH_REMOVE_FILES  113
// Step 2: the commands (the buttons double as the context menu's items).
#define IDC_BATCH_SCRIPT_NAME   120
#define IDC_BATCH_COMMANDS      121
#define IDC_BATCH_SETTINGS      122
#define IDC_BATCH_ADD           123
#define IDC_BATCH_REMOVE        124
#define IDC_BATCH_OPEN          125
#define IDC_BATCH_NEW           126
#define IDC_BATCH_SAVE_AS       127
// Step 3: format and folder.
#define IDC_BATCH_SAME_FORMAT   130
#define IDC_BATCH_OTHER_FORMAT  131
#define IDC_BATCH_FORMAT        132
#define IDC_BATCH_SAME_FOLDER   133
#define IDC_BATCH_OTHER_FOLDER  134
#define IDC_BATCH_FOLDER        135
#define IDC_BATCH_BROWSE        136
// The command picker.
#define IDC_BATCH_PICK_TEXT     140
#define IDC_BATCH_PICK_LIST     141
