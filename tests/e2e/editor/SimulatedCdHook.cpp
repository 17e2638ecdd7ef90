// Linked only into trelvox-test.exe: when TV_SIMULATED_CD names CUE sheets (separated by ';'), the
// track dialog lists simulated drives serving them instead of the machine's drives, so the
// end-to-end tests drive the real dialog, table of contents, lookup and ripping.
#include <windows.h>

#include <string>
#include <vector>

#include "cd/CdDrives.h"
#include "cd/SimulatedDrive.h"
#include "core/win32/WideText.h"

namespace {

std::unique_ptr<tv::ICdDrives> simulatedDrives() {
  wchar_t value[4096] = {};
  const DWORD n = GetEnvironmentVariableW(L"TV_SIMULATED_CD", value, 4095);
  if (n == 0 || n >= 4095) return nullptr;
  std::vector<std::string> cues;
  std::string all = tv::narrow(std::wstring(value, n));
  for (size_t at = 0; at <= all.size();) {
    size_t end = all.find(';', at);
    std::string one = all.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (!one.empty()) cues.push_back(one);
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (cues.empty()) return nullptr;
  return std::make_unique<tv::SimulatedDrives>(cues);
}

[[maybe_unused]] const bool g_installed = (tv::setCdDrivesFactory(&simulatedDrives), true);

}  // namespace
