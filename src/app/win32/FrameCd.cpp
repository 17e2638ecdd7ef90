// The frame's side of CD import: "Charger Piste(s) CD Audio..." (Ctrl+L, toolbar "Chargement")
// opens the track dialog, whose ripped tracks become new documents named after the tracks; "Gravure du
// Cd" (toolbar, and "Copier Tous les Fichiers Ouverts vers le CD..." > "Audio") burns every open
// document, in the order they were opened, as the tracks of an audio CD; "Données" burns files and
// folders (the open documents' files to start with) as a data CD or an ISO image file.
#include <windows.h>

#include "app/win32/BurnFlow.h"
#include "app/win32/MainFrame.h"
#include "app/win32/WindowObject.h"
#include "cd/win32/CdImportDialog.h"
#include "core/CommandIds.h"
#include "core/File.h"
#include "document/DocumentCreate.h"
#include "store/BlockStreams.h"

namespace tv {

void MainFrame::registerCdCommands() {
  commands_.add(IDM_LOAD_CD, [this](int32_t) {
    class Host final : public ICdImportHost {
     public:
      explicit Host(MainFrame& frame) : frame_(frame) {}
      TaskResult runTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) override {
        return frame_.RunTask(title, job);
      }
      bool newDocument(Sound& sound, const std::string& name) override {
        DocumentRef doc = documentFromSound(sound, frame_.documentNames());
        doc->name = name;
        return frame_.addDocumentWindow(doc);
      }

     private:
      MainFrame& frame_;
    } host(*this);
    runCdImportDialog(hwnd, appInstance(), host);
  });
  commands_.add(IDM_BURN_AUDIO_CD, [this](int32_t) {
    std::vector<SourceRef> tracks;
    for (const DocEntry& e : documents_.entries()) tracks.push_back(openBlockReader(e.doc->sound));
    if (tracks.empty()) return;
    MessageBoxPrompts boxes = prompts();
    burnAudioTracks(hwnd, boxes, [this](const std::string& title, const std::function<TaskResult(IProgress&)>& job) {
      return RunTask(title, job);
    }, std::move(tracks));
  });
  commands_.add(IDM_BURN_DATA_CD, [this](int32_t) {
    std::vector<std::string> files;
    for (const DocEntry& e : documents_.entries())
      if (fileExists(e.doc->name)) files.push_back(e.doc->name);
    MessageBoxPrompts boxes = prompts();
    burnFiles(hwnd, boxes, [this](const std::string& title, const std::function<TaskResult(IProgress&)>& job) {
      return RunTask(title, job);
    }, std::move(files));
  });
}

}  // namespace tv
