// Identifiers of the "Options" sheet's pages and their controls, shared by AppResources.rc and
// OptionsSheet.cpp. Each page numbers its own controls from 101.
#pragma once

// The page templates, in the sheet's order.
#define IDD_OPTIONS_GENERAL          26
#define IDD_OPTIONS_AUDIO            27
#define IDD_OPTIONS_KEYS             28

// "Général"
#define IDC_GENERAL_ASK_FORMAT       101  // ask the rate and channels of a new file
#define IDC_GENERAL_DEFAULT_FORMAT   102  // use the default rate and channels
#define IDC_GENERAL_EXPLORER_MENU    103
#define IDC_GENERAL_AUTO_ARRANGE     104
#define IDC_GENERAL_CLEAR_RECENT     105
#define IDC_GENERAL_SET_DEFAULTS     106
#define IDC_GENERAL_FILE_TYPES       107

// "Traîtement Audio"
#define IDC_AUDIO_DEVICE             101
#define IDC_AUDIO_PLAY_AFTER_EFFECTS 102
#define IDC_AUDIO_TRIM_THRESHOLD     103
#define IDC_AUDIO_FOLDER             105
#define IDC_AUDIO_BROWSE             106
#define IDC_AUDIO_PLAY_ON_OPEN       107
#define IDC_AUDIO_PLAY_FROM_BOOKMARK 108
#define IDC_AUDIO_QUIET_REWIND       109
#define IDC_AUDIO_PLAY_REGION        110
#define IDC_AUDIO_DEFAULT_FOLDER     111
#define IDC_AUDIO_OWN_FOLDER         112
#define IDC_AUDIO_THRESHOLD_TEXT     113

// "Touches"
#define IDC_KEYS_LIST                101
#define IDC_KEYS_ADD                 102
#define IDC_KEYS_REMOVE              103
#define IDC_KEYS_CHANGE              104
