#include "commands/DirectXCommand.h"

namespace tv {

EffectCommandResult runDirectXCommand(IEffectHost& host, const DmoChooser& choose) {
  return runPluginCommand(host, kDirectXCommandTexts, [&]() -> PluginStage {
    IDmo* dmo = choose();
    if (!dmo) return {};
    return [dmo](SourceRef input) { return makeSource<DmoFilter>(std::move(input), *dmo); };
  });
}

}  // namespace tv
