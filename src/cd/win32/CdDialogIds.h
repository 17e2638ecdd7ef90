// The track dialog (template 20, "Charger Piste(s) du CD Audio") and the Options page "CD Audio":
// their identifiers, shared by CdResources.rc and the dialogs' code.
#pragma once

#define IDD_CD_IMPORT         20
#define IDC_CD_DRIVES         101
#define IDC_CD_TRACKS         102
#define IDC_CD_REFRESH        103
#define IDC_CD_LOOKUP         104

#define IDD_OPTIONS_CD        29
#define IDC_CD_OPT_SERVER     101
#define IDC_CD_OPT_EMAIL      102

// The "Burn CD" dialog (template "LCDAudioBurnDlg").
#define IDC_BURN_DRIVES       102
#define IDC_BURN_ERASE        103
#define IDC_BURN_SPEED        105
#define IDC_BURN_OVERBURN     106
#define IDC_BURN_INTERNAL     110
#define IDC_BURN_SYSTEM       111

// The "Graver des Fichiers" dialog (template "LBurnFilesDlg"): the files and folders of a data CD
// or of an ISO image file.
#define IDC_FILES_LIST        201
#define IDC_FILES_PATH        202
#define IDC_FILES_ADD         203
#define IDC_FILES_BROWSE      204
#define IDC_FILES_FOLDER      205
#define IDC_FILES_REMOVE      206
#define IDC_FILES_LABEL       207
#define IDC_FILES_TO_DISC     208
#define IDC_FILES_TO_ISO      209
#define IDC_FILES_ISO_PATH    210
