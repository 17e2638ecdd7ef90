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
