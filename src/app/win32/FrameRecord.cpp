// The Record command in the frame: the portable command logic over the frame's documents, the
// new-file dialog and the modal recording dialog.
#include <windows.h>

#include "app/win32/MainFrame.h"
#include "audio/WaveInDevice.h"
#include "audio/win32/RecordDialog.h"
#include "document/RecordTake.h"

namespace tv {

namespace {

class FrameRecordHost final : public RecordCommandHost {
 public:
  explicit FrameRecordHost(MainFrame& frame) : frame_(frame) {}

  bool inputAvailable() override { return !waveInDeviceNames().empty(); }
  void noInputDevice() override { frame_.MessageBoxUtf8(kNoRecordDeviceMessage, "Trelvox", MB_OK | MB_ICONWARNING); }
  DocumentRef activeDocument() override { return frame_.activeDocument(); }
  DocumentRef newDocument() override {
    const DocumentRef before = frame_.activeDocument();
    frame_.NewDocument();
    DocumentRef after = frame_.activeDocument();
    return after.get() != before.get() ? after : DocumentRef();
  }
  void stopPlayback() override {
    if (Transport* t = frame_.transport()) t->Stop();
  }
  RecordDialogResult runRecordDialog(const DocumentRef& doc, Sound& take) override {
    MainFrame::BusyScope busy(frame_);
    return static_cast<RecordDialogResult>(
        tv::runRecordDialog(frame_.hwnd, displayName(*doc), doc->sound.sampleRate, doc->sound.channels, take));
  }
  void documentChanged(const DocumentRef& doc) override { frame_.DocumentChanged(doc); }
  bool isOpen(const DocumentRef& doc) override { return frame_.IsDocumentOpen(doc.get()); }
  bool checkWorkingSpace(const std::string& message) override { return frame_.checkWorkingSpace(message); }

 private:
  MainFrame& frame_;
};

}  // namespace

void MainFrame::RecordCommand(bool playAfter) {
  if (!hwnd || busy()) return;
  FrameRecordHost host(*this);
  bool recorded;
  {
    BusyScope modal(*this);  // the recording dialog is modal: commands and hand-offs wait for it
    recorded = runRecordCommand(host);
  }
  UpdateUserInterface(true);
  // F5 plays what it recorded (the take is the selection now).
  if (Transport* t = transport(); recorded && playAfter && t && active()) t->Play(PlayCause::Automatic);
}

void MainFrame::DocumentChanged(const DocumentRef& doc) {
  for (const DocEntry& e : documents_.entries())
    if (e.doc.get() == doc.get()) showChild(e.child, true);
  UpdateUserInterface(false);
}

}  // namespace tv
