// The machine's CD drives: on Windows the SCSI pass-through devices of every CD-ROM root, in the
// order of the logical drive strings (cd/win32/PassThroughDevice.cpp); natively none (the CLI and
// the tests use the simulated drive). The ASPI layer of old Windows 9x systems is left out: the
// pass-through path serves every NT-family system.
#pragma once
#include <memory>

#include "cd/ScsiDevice.h"

namespace tv {

std::unique_ptr<ICdDrives> systemCdDrives();

// The drives the editor's dialog lists: the system's, unless a program installed another source
// (the editor's test build installs the simulated drive; the shipping editor installs nothing).
using CdDrivesFactory = std::unique_ptr<ICdDrives> (*)();
void setCdDrivesFactory(CdDrivesFactory factory);
std::unique_ptr<ICdDrives> editorCdDrives();

// The recorders the burn dialog lists: the system's drives, unless a program installed another
// source (the editor's test build installs the simulated recorder).
void setCdRecordersFactory(CdDrivesFactory factory);
std::unique_ptr<ICdDrives> editorCdRecorders();

}  // namespace tv
