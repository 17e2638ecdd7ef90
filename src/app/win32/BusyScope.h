// The frame's dialogs, file choices and message boxes count as busy while they run their loop:
// what arrives meanwhile waits (EnterBusy in ProgressTask.h).
#pragma once
#include "core/win32/ProgressTask.h"

namespace tv {

class BusyScope {
 public:
  BusyScope() { EnterBusy(); }
  ~BusyScope() { LeaveBusy(); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;
};

}  // namespace tv
