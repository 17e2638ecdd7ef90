// The command sequence of the two plug-in hosts (VST and DirectX), over the same editor services as
// the other effects. It differs from runEffectCommand in where the undo state is taken: a plug-in is
// foreign code that may fail half-way, so the selection is processed in a copy first and the
// document is touched (undo state, replacement) only once the copy came out whole:
//   1. no active document: nothing; no selection: the whole document is selected;
//   2. playback stops; the chooser runs (Cancel or no plug-in: nothing changes);
//   3. the selection is copied and pumped, under the progress dialog, through the plug-in's stage
//      (format adaptation and the limiter of the copy loop included) into a fresh sound;
//   4. failure: the failure message, the document and its undo history unchanged;
//   5. success: beginEdit with the undo label, the selection replaced, finishEdit with the
//      selection start and half a second of preroll.
#pragma once
#include <functional>

#include "commands/EffectCommand.h"
#include "store/SampleStream.h"

namespace tv {

struct PluginCommandTexts {
  const char* undoLabel;
  const char* progressTitle;
  const char* failureMessage;
};

inline constexpr PluginCommandTexts kVstCommandTexts{"VST Effects", "Application de l'Effet VST",
                                                     "ECHEC de l'Application de l'Effet VST"};
inline constexpr PluginCommandTexts kDirectXCommandTexts{"DirectX Effects", "Application de l'Effet DirectX.",
                                                         "ECHEC de l'Application de l'Effet DirectX"};

// The chosen plug-in as a filter stage: given the reader over the copy, the stream that delivers the
// processed frames (same rate and channel count). A stage whose readStatus() is not ready at the end
// (a plug-in call failed or faulted) makes the run fail.
using PluginStage = std::function<SourceRef(SourceRef input)>;

// Shows the plug-in chooser; an empty stage when cancelled or when there is nothing to choose.
using PluginChooser = std::function<PluginStage()>;

EffectCommandResult runPluginCommand(IEffectHost& host, const PluginCommandTexts& texts, const PluginChooser& choose);

}  // namespace tv
