// The editor's commands as the menus, toolbars and status line show them: identifier, menu text
// (with its key after a tab) and the help text of the status line. The menu resource carries the
// same texts; a test compares the two so that neither drifts.
#pragma once
#include <cstdint>
#include <vector>

#include "core/CommandIds.h"

namespace tv {

struct CommandEntry {
  int32_t id;
  const char* menuText;  // nullptr: no menu item of its own (help text only)
  const char* helpText;  // nullptr: no status-line help
};

// Every menu command of the frame, in menu order.
const std::vector<CommandEntry>& commandTable();
const CommandEntry* findCommand(int32_t id);

// The status-line help of a menu item or toolbar button: the table's text, "Ouvrir le fichier
// récemment fermé." for the recent files (IDM_RECENT_FIRST … IDM_RECENT_LAST), "Active la fenêtre
// sélectionnée." for the window list (IDM_WINDOW_FIRST … IDM_WINDOW_LAST), the About text under
// IDM_ABOUT_HELP; nullptr when there is none.
const char* commandHelpText(int32_t id);

struct ToolButton {
  int32_t command;  // 0: a separator
  const char* tip;
};
const std::vector<ToolButton>& mainToolbarButtons();
const std::vector<ToolButton>& effectsToolbarButtons();

// Commands that need an active document: greyed in menus and toolbars while there is none.
bool commandNeedsDocument(int32_t id);
// Main- and effects-toolbar buttons greyed without a document (by button, since the click-and-pop
// button shares its command with Copy).
bool toolbarButtonNeedsDocument(int toolbarId, int32_t command);


}  // namespace tv
