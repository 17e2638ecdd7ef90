// What the "Burn CD" dialog offers and what its choices lead to, without the dialog: the write
// speed list, which controls the burner choice enables, and the burn a confirmed dialog starts
// (the own burner, or the system's, which reports when it has no recordable drive).
#pragma once
#include <string>
#include <vector>

#include "cd/CdBurn.h"

namespace tv {

extern const char* const kNoRecordableCd;

// The speeds of the list in order: −1 ("[MAX]"), then 1, 2, 4, 6, 8, 10, 12, 16, 20, 24, 32, 40, 52.
const std::vector<int>& burnSpeeds();
std::string burnSpeedLabel(size_t index);  // "[MAX]", "1x", …
// The row of a stored speed: its own, else the fastest listed speed below it, "[MAX]" for −1.
size_t burnSpeedIndex(int speed);

// The system burner is offered only where the system has a CD-burning component with a recordable
// drive; otherwise its choice is greyed and the own burner is used.
RecorderSettings effectiveSettings(RecorderSettings settings, bool systemBurnerAvailable);

// A confirmed burn of audio tracks: the own burner, or the system burner's report.
BurnOutcome runAudioBurn(const RecorderSettings& settings, bool systemBurnerAvailable, ICdDrives& drives,
                         IProgress& progress, const Pause& pause, std::vector<SourceRef> tracks);

// What "Graver des Fichiers" asks for: the root's entries, the volume label, and either the disc
// or an ISO image file.
struct DataBurnRequest {
  std::vector<std::string> paths;
  std::string label;
  bool toIsoFile = false;
  std::string isoPath;
};

// A confirmed burn of a data image: the own burner, or the system burner's report.
BurnOutcome runDataBurn(const RecorderSettings& settings, ICdDrives& drives, IProgress& progress, const Pause& pause,
                        IDataImage& image);
// An ISO image file of the request's files (no drive): Done, or Failed with the message to show.
BurnOutcome writeIsoImageFile(const DataBurnRequest& request, const IIsoClock& clock, IProgress& progress);

extern const char* const kNoIsoFileName;

// Adds `path` to the list unless it is empty or already there; true when it was added.
bool addBurnPath(std::vector<std::string>& paths, const std::string& path);
// The message that keeps the dialog open, or empty when the request can go.
std::string dataBurnRequestProblem(const DataBurnRequest& request);

}  // namespace tv
