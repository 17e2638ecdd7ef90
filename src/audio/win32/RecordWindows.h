// The recording dialog's two drawn controls: "LWaveWindow" (the take) and "LRecordLevels".
#pragma once
#include <windows.h>

#include "store/Sound.h"

namespace tv {

enum : UINT {
  kMsgWaveSetSound = WM_USER + 1,   // lParam: const Sound*, read at once
  kMsgWaveSetCursor = WM_USER + 2,  // wParam: the cursor's frame
  kMsgLevelsSet = WM_USER + 3,      // lParam: channel count, then one level byte per channel
  kMsgWaveSetLive = WM_USER + 4,    // lParam: const LivePeaks* of the take being recorded, read at once
};

void registerRecordWindowClasses();

}  // namespace tv
