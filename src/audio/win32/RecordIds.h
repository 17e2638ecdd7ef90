// Control identifiers of the recording dialog and its advanced page, shared by RecordDialog.rc
// and the code.
#pragma once

// "LRecordDlg"
#define IDC_REC_DEVICE 100
#define IDC_REC_LINE 101
#define IDC_REC_VOLUME 102
#define IDC_REC_POSITION 103
#define IDC_REC_LEVELS 104
#define IDC_REC_WAVE 105
#define IDC_REC_SCROLL 106
#define IDC_PLAY_DEVICE 107
#define IDC_PLAY_VOLUME 108
#define IDC_REC_ADVANCED 109
#define IDC_REC_RECORD 110
#define IDC_REC_PLAY 111
#define IDC_REC_PAUSE 112
#define IDC_REC_STOP 113
#define IDC_REC_START 114
#define IDC_REC_REWIND 115
#define IDC_REC_FORWARD 116
#define IDC_REC_END 117
#define IDC_REC_MIXER 119
#define IDC_REC_NAME 120

// "LRecordDlgAdvanced"
#define IDC_ADV_AUTOTRIM 101
#define IDC_ADV_VOR 102
#define IDC_ADV_THRESHOLD 104
#define IDC_ADV_AUTOSTART 105
#define IDC_ADV_THRESHOLD_TEXT 106
