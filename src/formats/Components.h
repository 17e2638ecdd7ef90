// Where the codec programs are. A component (`oggdec`, `flacdec`, `aacdec`, `shndec`, `actdec`,
// `amrdec`, `dss32`, `mp3el`, `oggenc`, `flacenc`, `aacenc`, `amrenc`) is known by the "Path"
// value of Software\Holvane\Components\<name>, machine part of the store first, then the user's.
// Nothing is ever downloaded or installed: a missing component is named to the user, who may
// locate the program; the chosen path is stored under the component's key.
#pragma once
#include <optional>
#include <string>

#include "core/Progress.h"
#include "core/TaskResult.h"

namespace tv {

// The path stored for `name`, then one given on the command line (setComponentOverride), then in
// native builds the matching program found on PATH (lame for mp3el, flac for flacenc/flacdec,
// oggenc, oggdec).
std::optional<std::string> FindComponent(const std::string& name);
void setComponentOverride(const std::string& name, const std::string& path);

// Asked when a component is missing: tells the user which program is needed and lets them locate
// it. Returns the chosen path, or nothing when the user declined.
class IComponentLocator {
 public:
  virtual ~IComponentLocator() = default;
  virtual std::optional<std::string> locate(const std::string& name, const std::string& message) = 0;
};
void setComponentLocator(IComponentLocator* locator);  // the editor installs its dialog; null: none

// Done when the component's path is known (found, or located and stored now), Cancelled when the
// user declined to locate it, Failed when it cannot be had (*error names the program needed).
TaskResult EnsureComponent(const std::string& name, std::string* path, std::string* error);

}  // namespace tv
