// Linked only into trelvox-test.exe: when TV_SIMULATED_CD_BURN names a folder, the burn dialog
// lists one simulated recorder (a blank 80-minute CD-R) instead of the machine's drives, and what
// is burnt is exported into that folder (disc.cue + disc.bin for audio, disc.iso for data), so the
// end-to-end tests drive the real dialog and burner and check the disc with the usual tools.
#include <windows.h>

#include <string>

#include "cd/CdDrives.h"
#include "cd/SimulatedRecorder.h"
#include "core/win32/WideText.h"

namespace {

class SimulatedRecorders final : public tv::ICdDrives {
 public:
  explicit SimulatedRecorders(std::string folder) : folder_(std::move(folder)) {}
  int count() override { return 1; }
  std::unique_ptr<tv::IScsiDevice> open(int index) override {
    if (index != 0) return nullptr;
    auto r = std::make_unique<tv::SimulatedRecorder>();
    r->exportFolder = folder_;
    return r;
  }

 private:
  std::string folder_;
};

std::unique_ptr<tv::ICdDrives> simulatedRecorders() {
  wchar_t value[4096] = {};
  const DWORD n = GetEnvironmentVariableW(L"TV_SIMULATED_CD_BURN", value, 4095);
  if (n == 0 || n >= 4095) return nullptr;
  return std::make_unique<SimulatedRecorders>(tv::narrow(std::wstring(value, n)));
}

[[maybe_unused]] const bool g_installed = (tv::setCdRecordersFactory(&simulatedRecorders), true);

}  // namespace
