// The "Graver des Fichiers" dialog ("LBurnFilesDlg"): the list of files and folders of a data CD
// (typed, or chosen with the file and folder pickers), the volume label, and the disc or an ISO
// image file as the target.
#pragma once
#include <windows.h>

#include "cd/BurnChoices.h"

namespace tv {

// Modal; OK keeps the dialog open with a message while the request cannot go, else fills
// `request` and returns true.
bool runBurnFilesDialog(HWND parent, HINSTANCE instance, DataBurnRequest& request);

}  // namespace tv
