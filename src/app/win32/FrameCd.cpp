// The frame's side of CD import: "Charger Piste(s) CD Audio..." (Ctrl+L, toolbar "Chargement")
// opens the track dialog, whose ripped tracks become new documents named after the tracks.
#include <windows.h>

#include "app/win32/MainFrame.h"
#include "app/win32/WindowObject.h"
#include "cd/win32/CdImportDialog.h"
#include "core/CommandIds.h"
#include "document/DocumentCreate.h"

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
}

}  // namespace tv
