// What the "Charger Piste(s) du CD Audio" dialog does, without the dialog: count the drives, read a
// drive's disc (table of contents, then the CDDB names when asked), and rip the chosen tracks into
// new documents through the editor. The Win32 dialog (cd/win32/CdImportDialog.cpp) only shows the
// rows and passes the clicks on.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "cd/CddbLookup.h"
#include "cd/DiscRecord.h"
#include "cd/ScsiDevice.h"
#include "core/Progress.h"
#include "core/Prompts.h"
#include "core/TaskResult.h"
#include "net/SocketApi.h"
#include "store/Sound.h"

namespace tv {

// What the import needs from the editor: progress steps, and a new document for a ripped sound.
class ICdImportHost {
 public:
  virtual ~ICdImportHost() = default;
  virtual TaskResult runTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) = 0;
  virtual bool newDocument(Sound& sound, const std::string& name) = 0;
};

extern const char* const kNoCdDriveMessage;
constexpr int kMaxImportDrive = 7;

class CdImport {
 public:
  CdImport(ICdDrives& drives, ISocketApi& sockets, IPrompts& prompts, ICdImportHost& host, CddbSettings settings)
      : drives_(drives), sockets_(sockets), prompts_(prompts), host_(host), settings_(std::move(settings)) {}

  // Opening or "Rafraîchir": counts the drives; none → the box, and false (the dialog closes).
  bool countDrives();
  int driveCount() const { return driveCount_; }
  std::vector<std::string> driveLabels() const;

  // Reads the disc of drive `index`: its table of contents and, when the lookup is on, its names
  // (with the messages a failed lookup shows). The track list is empty when nothing could be read.
  TaskResult selectDrive(int index);
  const DiscRecord& disc() const { return disc_; }
  // One row per track: name and length ("m:ss").
  std::vector<std::pair<std::string, std::string>> rows() const;

  void setLookup(bool on) { settings_.lookup = on; }
  const CddbSettings& settings() const { return settings_; }

  // "Charger": rips each chosen track (indexes into disc().tracks) into a new document named after
  // it. A track that fails is left out and named in one box at the end; Cancel stops the rest.
  // Returns how many documents were opened.
  int load(const std::vector<int>& tracks);

 private:
  ICdDrives& drives_;
  ISocketApi& sockets_;
  IPrompts& prompts_;
  ICdImportHost& host_;
  CddbSettings settings_;
  int driveCount_ = 0;
  int drive_ = -1;
  DiscRecord disc_;
};

}  // namespace tv
