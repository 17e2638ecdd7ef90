// The "Charger Piste(s) du CD Audio" dialog (template 20) over CdImport, and the Options page
// "CD Audio" (the CDDB server and the e-mail address sent to it).
#pragma once
#include <windows.h>
#include <prsht.h>

#include "cd/CdImport.h"

namespace tv {

// Runs the dialog modally: counts the drives (closing at once, after the message, when there is
// none), lists the first drive's tracks and loads the chosen ones through `host`.
void runCdImportDialog(HWND parent, HINSTANCE instance, ICdImportHost& host);

// The Options sheet's page: its dialog procedure (template IDD_OPTIONS_CD). PSN_APPLY refuses a
// server or an address that cannot serve, with "Valeur Invalide".
INT_PTR CALLBACK cdOptionsPageProc(HWND page, UINT msg, WPARAM wp, LPARAM lp);
int cdOptionsPageTemplate();

}  // namespace tv
