#include "cd/CdDrives.h"

namespace tv {
namespace {
CdDrivesFactory g_factory = nullptr;
CdDrivesFactory g_recorders = nullptr;
}

void setCdRecordersFactory(CdDrivesFactory factory) { g_recorders = factory; }

std::unique_ptr<ICdDrives> editorCdRecorders() {
  if (g_recorders)
    if (auto drives = g_recorders()) return drives;
  return systemCdDrives();
}

void setCdDrivesFactory(CdDrivesFactory factory) { g_factory = factory; }

std::unique_ptr<ICdDrives> editorCdDrives() {
  if (g_factory)
    if (auto drives = g_factory()) return drives;
  return systemCdDrives();
}

}  // namespace tv
