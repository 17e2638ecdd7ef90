#include "cd/CdDrives.h"

namespace tv {
namespace {
CdDrivesFactory g_factory = nullptr;
}

void setCdDrivesFactory(CdDrivesFactory factory) { g_factory = factory; }

std::unique_ptr<ICdDrives> editorCdDrives() {
  if (g_factory)
    if (auto drives = g_factory()) return drives;
  return systemCdDrives();
}

}  // namespace tv
