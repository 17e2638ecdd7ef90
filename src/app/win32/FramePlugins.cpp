// The frame's plug-in commands: "Plugiciel VST" (the chooser, the plug-in's editor or parameter
// list, then the plug-in command sequence) and the ambience generator (Tonewell started and waited
// for under the progress dialog).
#include <windows.h>

#include "app/ToneGenerator.h"
#include "app/win32/BusyScope.h"
#include "app/win32/FrameEffects.h"
#include "app/win32/ManualWin32.h"
#include "core/win32/MessageBoxPrompts.h"
#include "effects/VstLibrary.h"
#include "effects/win32/VstDialogs.h"
#include "settings/Settings.h"

namespace tv {

void FrameEffects::runVst() {
  runPlugin(kVstCommandTexts, [this]() -> PluginStage {
    BusyScope busy;
    const std::string path = runVstChooser(frame_.frameWindow(), settingsStore(), systemVstLibrary());
    if (path.empty()) return {};
    std::shared_ptr<VstPlugin> plugin = VstModuleCache::session().instantiate(path);
    std::vector<VstParameterValue> values;
    // A plug-in that cannot be used (or faults in its editor) goes on to the run, which fails with
    // the command's message; Cancel in a working editor ends the command.
    if (plugin->usable() && !runVstEditor(frame_.frameWindow(), *plugin, values) && plugin->usable()) return {};
    return [plugin, values](SourceRef input) { return makeVstStage(std::move(input), plugin, values); };
  });
}

void FrameEffects::runToneGenerator() {
  class Host final : public IToneGeneratorHost {
   public:
    explicit Host(FrameEffectsHost& frame) : frame_(frame), prompts_(frame.prompts()) {}
    ISettings& settings() override { return settingsStore(); }
    IPrompts& prompts() override { return prompts_; }
    TaskResult runWithProgress(const std::string& title, const std::function<TaskResult(IProgress&)>& job) override {
      return frame_.RunTask(title, job);
    }
    std::unique_ptr<ChildProcess> start(const std::string& commandLine, std::string* error) override {
      ProcessOptions options;
      options.showWindow = true;
      return startProcess(commandLine, options, error);
    }
    // Our documentation's page about Tonewell: the manual beside the program.
    void openTonewellPage() override { openManual(frame_.frameWindow()); }

   private:
    FrameEffectsHost& frame_;
    MessageBoxPrompts prompts_;
  } host(frame_);
  tv::runToneGenerator(host);
}

}  // namespace tv
