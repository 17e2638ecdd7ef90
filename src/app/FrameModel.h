// Decisions of the main frame that need no window: where the working folder is, when closing asks,
// the frame's minimum client size, and the texts of the status line and information topic.
#pragma once
#include <cstdint>
#include <string>

#include "settings/Settings.h"

namespace tv {

struct AudioDocument;
class BlockStore;
class IPrompts;

// "<base>\Holvane\Trelvox": the default working folder and the folder of "keys.dat".
std::string defaultWorkingFolder(const std::string& appDataBase);
// The working folder: the default one while "UseDefaultWorkingDir" (default true) holds, else the
// user's "WorkingFolder" (a missing or over-long value falls back to the default).
std::string resolveWorkingFolder(ISettings& settings, const std::string& defaultFolder);

// Opens `store` at start in the working folder the settings name, else in the default one. A failure
// is told once through `prompts` (caption "Trelvox"): the store's own message and what follows from
// it. Returns the folder the store opened in; empty when none would open, and the store then stays
// closed until a folder chosen in Options opens.
std::string openWorkingStore(BlockStore& store, ISettings& settings, const std::string& defaultFolder,
                             IPrompts& prompts);

// Closing asks about a document that is modified, or that has no file name and holds sound (an
// untouched "Sans Titre" is closed without a question).
bool needsSavePrompt(const AudioDocument& doc);
std::string savePromptText(const AudioDocument& doc);  // "Enregistrer les modifications sous \"%s\"?"

// The client area the frame keeps: a width below 358 becomes 365, a height of 304 or less 305.
void applyMinimumClient(int32_t& width, int32_t& height);

std::string statusRateText(int32_t rate, int channels);  // "Taux d'Echantillonnage: %d   %s"
std::string infoFormatText(int32_t rate, int channels);  // "%d %s"
std::string freeSpaceText(uint64_t freeBytes);            // "Espace Libre: %5.2f MB"

}  // namespace tv
