// The frame's effect commands: the effect catalog's commands, the conversions (rate, mono, stereo)
// and the manual click repair, run by the portable command sequence over the frame's services
// (active document, registry, message boxes, progress dialog, effect dialogs and their preview).
// The frame owns one FrameEffects.
#pragma once
#include <windows.h>

#include <functional>
#include <string>

#include "app/CommandDispatch.h"
#include "app/win32/FrameDocuments.h"
#include "app/win32/FrameView.h"
#include "commands/PluginCommand.h"
#include "core/Progress.h"
#include "core/TaskResult.h"
#include "core/win32/MessageBoxPrompts.h"
#include "document/AudioDocument.h"

namespace tv {

class Transport;

// What the effect commands need of the frame besides its documents and views.
class FrameEffectsHost {
 public:
  virtual HWND frameWindow() const = 0;
  virtual MessageBoxPrompts prompts() = 0;
  virtual int MessageBoxUtf8(const std::string& text, const std::string& caption, UINT type) = 0;
  virtual Transport* transport() = 0;  // null while there is no player
  virtual const std::string& defaultFolder() const = 0;
  virtual TaskResult RunTask(const std::string& title, const std::function<TaskResult(IProgress&)>& job) = 0;
  virtual void UpdateUserInterface(bool reloadInfo) = 0;
  // The step every edit and effect ends with: free space, cursor, redraw, automatic playback.
  virtual void FinishEdit(AudioDocument& doc, int32_t position, int32_t preroll) = 0;

 protected:
  ~FrameEffectsHost() = default;
};

class FrameEffects {
 public:
  FrameEffects(FrameEffectsHost& frame, FrameDocuments& documents, FrameView& view)
      : frame_(frame), documents_(documents), view_(view) {}

  // The effect catalog's range and its rows numbered outside it, the conversions and the manual repair.
  void registerCommands(CommandDispatch& commands);
  // An effect command of the menu (false when `id` is not one).
  bool run(int id);
  void takeNoiseSample();
  void runDirectX();
  // The plug-in hosts' command sequence over the frame's services, with the host's chooser.
  void runPlugin(const PluginCommandTexts& texts, const PluginChooser& choose);
  // "Plugiciel VST" and the ambience generator (FramePlugins.cpp).
  void runVst();
  void runToneGenerator();

 private:
  FrameEffectsHost& frame_;
  FrameDocuments& documents_;
  FrameView& view_;
};

}  // namespace tv
