// The frame's side of text to speech: "Synthèse de Paroles à partir de Texte" (7004) runs the
// portable command (speech/TextToSpeech.h) over the frame's documents, tasks and boxes, with the
// dialog "TTSInDlg" and the engines the editor uses (the system's, or the test build's voice).
#include <windows.h>

#include "app/win32/MainFrame.h"
#include "audio/Transport.h"
#include "core/CommandIds.h"
#include "formats/TempWav.h"
#include "settings/Settings.h"
#include "speech/TextToSpeech.h"
#include "speech/win32/SpeechDialog.h"

namespace tv {

void MainFrame::registerSpeechCommands() {
  commands_.add(IDM_TEXT_TO_SPEECH, [this](int32_t) {
    class Host final : public ITextToSpeechHost {
     public:
      explicit Host(MainFrame& frame) : frame_(frame), prompts_(frame.prompts()) {}
      DocumentRef activeDocument() override { return frame_.activeDocument(); }
      DocumentRef createDocument() override {
        frame_.NewDocument();
        return frame_.activeDocument();
      }
      bool runDialog(SpeechDialogModel& model) override { return runSpeechDialog(frame_.frameWindow(), model); }
      TaskResult runTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) override {
        return frame_.RunTask(title, job);
      }
      IPrompts& prompts() override { return prompts_; }
      void stopPlayback() override {
        if (Transport* t = frame_.transport()) t->Stop();
      }
      bool isOpen(const AudioDocument& doc) override { return frame_.IsDocumentOpen(&doc); }
      void redraw(AudioDocument& doc) override { frame_.redrawDocument(doc); }
      void finishEdit(AudioDocument& doc, int32_t position, int32_t preroll) override {
        frame_.FinishEdit(doc, position, preroll);
      }

     private:
      MainFrame& frame_;
      MessageBoxPrompts prompts_;
    } host(*this);
    const std::unique_ptr<ISpeechEngines> engines = editorSpeechEngines();
    runTextToSpeech(host, *engines, settingsStore(), {systemTempFolder(), &systemTempFiles()});
  });
}

}  // namespace tv
