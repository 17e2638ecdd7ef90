// The frame's side of the edit commands: the application clipboard, the system clipboard and the
// EditHost the commands work through (progress tasks, message boxes, dialogs, file choices and
// new document windows of this frame).
#pragma once
#include <memory>

#include "app/win32/FrameEditsHost.h"
#include "core/win32/MessageBoxPrompts.h"
#include "document/EditCommands.h"
#include "document/win32/SystemClipboardWin32.h"

namespace tv {

class FrameEdits : public EditHost {
 public:
  explicit FrameEdits(FrameEditsHost& frame);
  EditCommands& commands() { return commands_; }

  void stopPlayback() override;
  void play(AudioDocument& doc, int32_t from) override;
  void redraw(AudioDocument& doc) override;
  bool checkWorkingSpace(const std::string& message) override;
  IPrompts& prompts() override;
  TaskResult runTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) override;
  bool newDocument(Sound& sound, const std::string& name) override;
  void arrangeWindows() override;
  bool saveDocument(AudioDocument& doc) override;
  bool isOpen(const AudioDocument& doc) override;
  std::optional<std::string> chooseFile(const FileChoice& choice) override;
  bool prepareSave(const std::string& path, int32_t rate, int channels) override;
  bool runMixDialog(MixDialogModel& model) override;
  bool runSilenceDialog(SilenceDialogModel& model) override;
  bool runRepeatDialog(RepeatDialogModel& model) override;
  bool runAutoSplitDialog(AutoSplitDialogModel& model) override;
  std::string exchangeFolder() override;

 private:
  FrameEditsHost& frame_;
  MessageBoxPrompts prompts_;
  AppClipboard clipboard_;
  EditCommands commands_;
  // Last, so that it goes first: its final rendering reads the clipboard and the commands.
  Win32SystemClipboard system_;
};

}  // namespace tv
