// The edit commands' dialogs over their portable models; a refused value shows its box and the
// dialog stays open. Each returns false on Cancel.
#pragma once
#include <windows.h>

#include "document/EditDialogs.h"

namespace tv {

bool runMixDialog(HWND parent, MixDialogModel& model);
bool runSilenceDialog(HWND parent, SilenceDialogModel& model);
bool runRepeatDialog(HWND parent, RepeatDialogModel& model);
bool runAutoSplitDialog(HWND parent, AutoSplitDialogModel& model);

}  // namespace tv
