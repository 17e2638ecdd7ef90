// "DirectX": a media object chosen by the user applied to the selection through the plug-in
// command sequence (runPluginCommand: undo state saved only after the whole selection came out of
// the object; a failure shows "ECHEC de l'Application de l'Effet DirectX" and keeps the document).
#pragma once
#include <functional>

#include "commands/PluginCommand.h"
#include "plugins/DmoFilter.h"

namespace tv {

// Shows the chooser and returns the chosen object, to be prepared for this run, or null.
using DmoChooser = std::function<IDmo*()>;

EffectCommandResult runDirectXCommand(IEffectHost& host, const DmoChooser& choose);

}  // namespace tv
