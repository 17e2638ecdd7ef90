// Every command identifier of the editor, and the identifiers of the frame's own resources and
// controls: one name per number. Plain #defines so that the resource compiler reads this file as
// well as C++ (the .rc files include it). A new command adds its line here, its row to the command
// table (app/CommandTable.cpp) and its handler.
#ifndef TV_CORE_COMMAND_IDS_H
#define TV_CORE_COMMAND_IDS_H

// ---- Fichier ----
#define IDM_NEW                   1001
#define IDM_OPEN                  1002
#define IDM_CLOSE                 1003
#define IDM_SAVE                  1004
#define IDM_SAVE_AS               1005
#define IDM_CONVERT_RATE          1006
#define IDM_MONO                  1007
#define IDM_STEREO                1008
#define IDM_SEND                  1009
#define IDM_OPTIONS               1010
#define IDM_LOAD_CD               1011
#define IDM_BURN_AUDIO_CD         1012
#define IDM_OPEN_PROJECT          1013
#define IDM_CLOSE_PROJECT         1014
#define IDM_SAVE_PROJECT          1015
#define IDM_SAVE_PROJECT_AS       1016
#define IDM_BURN_DATA_CD          1018
#define IDM_EDIT_TAGS             1019
#define IDM_EXIT                  1048
#define IDM_RECENT_FIRST          1050  // the recent-file items, 1050 … 1060
#define IDM_RECENT_LAST           1060
#define IDM_RECENT_SEPARATOR      1061  // the separator before Quit while there are recent files

// ---- Edition ----
#define IDM_UNDO                  2001
#define IDM_CUT                   2002
#define IDM_COPY                  2003
#define IDM_PASTE                 2004
#define IDM_PASTE_MIX             2005
#define IDM_DELETE                2006
#define IDM_SELECT_ALL            2007
#define IDM_MIX_FILE              2008
#define IDM_REPEAT                2009
#define IDM_CROP                  2010
#define IDM_TRIM_START            2011
#define IDM_TRIM_END              2012
#define IDM_AUTO_TRIM             2013
#define IDM_SILENCE_SELECTION     2014
#define IDM_INSERT_SILENCE_START  2015
#define IDM_INSERT_SILENCE_CURSOR 2016
#define IDM_INSERT_SILENCE_END    2017
#define IDM_INSERT_FILE_START     2018
#define IDM_INSERT_FILE_CURSOR    2019
#define IDM_INSERT_FILE_END       2020
#define IDM_COPY_TO_NEW           2021
#define IDM_SELECT_FROM_START     2022
#define IDM_SELECT_TO_END         2023
#define IDM_PASTE_SYSTEM          2025
#define IDM_PASTE_MIX_SYSTEM      2026
#define IDM_SELECT_TIME           2027
#define IDM_SAVE_SELECTION        2028
#define IDM_SPLIT_AT_CURSOR       2029
#define IDM_MARK_FIRST            2030
#define IDM_MARK_SECOND           2031
#define IDM_MARK_RECALL           2032
#define IDM_REDO                  2033
#define IDM_AUTO_SPLIT            2034

// ---- Lecture ----
#define IDM_RECORD                3001
#define IDM_PLAY                  3002
#define IDM_PLAY_SLOW             3003
#define IDM_PLAY_NORMAL           3004
#define IDM_PLAY_FAST             3005
#define IDM_STOP                  3006
#define IDM_GO_START              3007
#define IDM_REWIND                3008
#define IDM_FORWARD               3009
#define IDM_GO_END                3010
#define IDM_LOOP_PLAY             3011

// ---- Ambiances (the effect catalog's rows carry these) ----
#define IDM_AMPLIFY               4001
#define IDM_NORMALIZE             4002
#define IDM_EQUALIZER             4003
#define IDM_ECHO                  4004
#define IDM_REVERB                4005
#define IDM_FADE_IN               4006
#define IDM_FADE_OUT              4007
#define IDM_ENVELOPE              4008
#define IDM_AUTO_GAIN             4009
#define IDM_NOISE_REDUCTION       4010
#define IDM_HIGH_PASS             4011
#define IDM_COMPRESSOR            4012
#define IDM_SPEED_AND_PITCH       4014
#define IDM_SPEED                 4015
#define IDM_PITCH                 4016
#define IDM_DC_OFFSET             4017
#define IDM_REVERSE               4018
#define IDM_DIRECTX               4019
#define IDM_VST                   4020
#define IDM_CROSS_FADE            4021
#define IDM_CHORUS                4022
#define IDM_FLANGER               4023
#define IDM_PHASER                4024
#define IDM_NOISE_SAMPLE          4025
#define IDM_DISTORTION            4026
#define IDM_STEREO_PAN            4027  // "Panorama Stéréo"
#define IDM_FADE_OUT_CUT          4028  // "Fermer en fondu et Couper"
#define IDM_NOISE_GATE            4029  // the noise gate, "Porte de Bruit"
#define IDM_VOCAL_REDUCTION       4030  // "Réduire la Piste Vocale"
#define IDM_AM_RADIO              4031  // "Effet Radio de MA"
#define IDM_TELEPHONE             4032  // "Effet Téléphone"
#define IDM_LOW_PASS_ONE_POLE     4033  // the one-pole low-pass filter
#define IDM_HIGH_PASS_ONE_POLE    4034  // the one-pole high-pass filter
#define IDM_TAKE_NOISE_SAMPLE     4035  // "Échantillon de Bruit": takes the sample that 4025 applies
#define IDM_EFFECT_FIRST          IDM_AMPLIFY  // the effect commands, IDM_AMPLIFY … 4036
#define IDM_EFFECT_LAST           4036

// ---- Affichage and Fenêtre ----
#define IDM_ZOOM_IN               5001
#define IDM_ZOOM_OUT              5002
#define IDM_ZOOM_SELECTION        5003
#define IDM_ZOOM_ALL              5004
#define IDM_ZOOM_VERTICAL         5005
#define IDM_WAVE_PLUS_MINUS       5007
#define IDM_WAVE_LEFT_RIGHT       5008
#define IDM_CASCADE               5009
#define IDM_TILE_HORIZONTAL       5010
#define IDM_TILE_VERTICAL         5011
#define IDM_ARRANGE_ICONS         5012
#define IDM_WAVE_DUAL_LANES       5013
#define IDM_WINDOW_FIRST          5017  // the MDI window list, 5017 … 5036
#define IDM_WINDOW_LAST           5036
#define IDM_CLOSE_ALL             5040
#define IDM_COMMAND_BAR           9001
#define IDM_MAIN_TOOLBAR          9002
#define IDM_EFFECTS_TOOLBAR       9003
#define IDM_BAR_LEFT              9004
#define IDM_BAR_RIGHT             9005

// ---- Aide ----
#define IDM_HELP_BUTTON           9     // the main toolbar's help button
#define IDM_HELP_CONTENTS         6000
#define IDM_ABOUT_HELP            6013  // status-line help of the About item
#define IDM_ABOUT                 9090

// ---- Outils ----
#define IDM_SPECTRUM              7001
#define IDM_TONE_GENERATOR        7002
#define IDM_BATCH                 7003
#define IDM_TEXT_TO_SPEECH        7004
#define IDM_SPECTROGRAM           7005
#define IDM_AUTO_CLICK_REPAIR     7009
#define IDM_MANUAL_CLICK_REPAIR   7010

// ---- Signets ----
#define IDM_REGION_LIST           8000
#define IDM_BOOKMARK              8001
#define IDM_BOOKMARK_LIST         8003
#define IDM_ADD_REGION            8004
#define IDM_JOIN_REGIONS          8005
// The "Signet" menu's items while the bookmark list is open (inserted after its first two items).
#define IDM_BOOKMARK_GO           8006
#define IDM_BOOKMARK_RENAME       8007
#define IDM_BOOKMARK_DELETE       8008
#define IDM_BOOKMARK_DELETE_ALL   8009
#define IDM_BOOKMARK_MENU_LAST    8010  // the range the list removes on closing: 8006 … 8010
// … and while the region list is open.
#define IDM_REGION_PLAY           8011
#define IDM_REGION_RENAME         8012
#define IDM_REGION_SAVE           8013
#define IDM_REGION_COPY_NEW       8014
#define IDM_REGION_DELETE         8015
#define IDM_REGION_DELETE_ALL     8016
#define IDM_REGION_EXPORT         8017
#define IDM_REGION_TO_CD          8018

// The list windows' context menus (commands of the list window itself).
#define IDM_BML_GO                1001
#define IDM_BML_RENAME            1002
#define IDM_BML_DELETE            1003
#define IDM_BML_DELETE_ALL        1004
#define IDM_BML_HELP              1005
#define IDM_BML_SELECT_TO         1006
#define IDM_RGL_PLAY              1002
#define IDM_RGL_RENAME            1003
#define IDM_RGL_DELETE            1004
#define IDM_RGL_DELETE_ALL        1005
#define IDM_RGL_SAVE              1006
#define IDM_RGL_COPY_NEW          1007
#define IDM_RGL_ASSEMBLE          1008
#define IDM_RGL_HELP              1009
#define IDM_RGL_TO_CD             1010
#define IDM_RGL_EXPORT            1011
#define IDM_RGL_SELECT            1012
#define IDC_MARK_LIST             101   // the list of both list windows

// ---- The frame's own resources ----
#define IDR_MAIN_MENU             1     // the frame's menu bar
#define IDR_EDIT_MENU             3     // the edit context menu of a document's view
#define IDI_TRELVOX               1     // the program's icon (core's resources)
#define IDB_SPLASH                1     // the splash and About picture
#define IDB_BACKGROUND            40    // the desk behind the document windows
#define IDB_TRANSPORT_GREY_FIRST  70    // optional greyed transport glyphs, 70 … 77, drawn when absent

// ---- The frame's controls ----
#define IDC_MAIN_TOOLBAR          89
#define IDC_STATUS_BAR            110
#define IDC_EFFECTS_TOOLBAR       90
#define IDC_TRANSPORT_PANEL       70    // the static behind the transport controls
#define IDC_LEVEL_METER           101
#define IDC_VOLUME                102
#define IDC_TIME_SEL_START        106   // the time fields: "Début", "Fin", "Longueur", "Position"
#define IDC_TIME_SEL_END          107
#define IDC_TIME_SEL_LENGTH       108
#define IDC_TIME_CURSOR           109
#define IDC_TIME_SOUND_LENGTH     130   // the sound's length, right of the four fields
#define IDC_TRANSPORT_PLAY        111   // the transport buttons, 111 … 118, in this order
#define IDC_TRANSPORT_PAUSE       112
#define IDC_TRANSPORT_STOP        113
#define IDC_TRANSPORT_START       114
#define IDC_TRANSPORT_REWIND      115
#define IDC_TRANSPORT_FORWARD     116
#define IDC_TRANSPORT_END         117
#define IDC_TRANSPORT_RECORD      118
#define IDC_TIME_LABEL_FIRST      170   // the labels over the four time fields, 170 … 173
#define IDC_TIME_LABEL_LAST       173
#define IDC_COMMAND_BAR           133
#define IDC_DOC_ENTRY_FIRST       134   // the command bar's document list, 134 … 160
#define IDC_DOC_ENTRY_LAST        160
#define IDC_BAR_TOPIC_FIRST       180   // the command bar's topic headers, one per topic
#define IDC_BAR_INFO_FIRST        190   // the command bar's information lines
#define IDC_BAR_TOOL_FIRST        200   // the command bar's tool buttons, 200 … 203
#define IDC_BAR_TOOL_LAST         203

// ---- The frame's timers ----
#define IDT_STATUS                1     // the status line and the interface refresh
#define IDT_DRAG                  3     // the redraw while a window is dragged
#define IDT_SPLASH                1     // the splash window's own timer

#endif  // TV_CORE_COMMAND_IDS_H
