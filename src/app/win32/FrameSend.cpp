// The frame's side of sending: "Envoyer..." (1009) sends the active document's file as it is on
// disk, so a document without a file or with unsaved changes is offered for saving first (the
// attachment would otherwise be missing or older than what the user sees).
#include <windows.h>

#include "app/win32/MainFrame.h"
#include "core/CommandIds.h"
#include "send/SendSettings.h"
#include "send/win32/SendDialogs.h"
#include "settings/Settings.h"

namespace tv {

void MainFrame::registerSendCommands() {
  commands_.add(IDM_SEND, [this](int32_t) {
    DocumentRef doc = activeDocument();
    if (!doc) return;
    MessageBoxPrompts boxes = prompts();
    if (sendReadiness(hasFileName(*doc), doc->modified != 0) == SendReadiness::NeedsSave) {
      if (boxes.show("Envoyer", kSaveBeforeSendText, BoxKind::YesNo) != BoxAnswer::Yes) return;
      if (!saveOpenDocument(*doc)) return;
      if (sendReadiness(hasFileName(*doc), doc->modified != 0) != SendReadiness::Ready) return;
    }
    showSendDialog(hwnd, doc->name, settingsStore(), boxes,
                   [this](const std::string& title, const std::function<TaskResult(IProgress&)>& job) {
                     return RunTask(title, job);
                   });
  });
}

}  // namespace tv
