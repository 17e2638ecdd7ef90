// The editor's commands as the menus, toolbars, keys and status line show them: one row per
// command with its identifier, menu text, key text, status-line help and the rule that greys it.
// A new command is one row here (its id in core/CommandIds.h) plus its handler in the frame. The
// menu resource carries the same texts; a test of the editor compares the two so neither drifts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/Pictogram.h"

#include "core/CommandIds.h"

namespace tv {

// When a menu item or toolbar button is enabled. Every rule but Always needs an open document.
enum class EnabledWhen : uint8_t {
  Always,          // never greyed
  NeedsDocument,   // a document is open
  CanUndo,         // the active document has a change to undo
  CanRedo,         // … a change to redo
  CanPaste,        // a document is open and the editor's clipboard holds sound
  CanPasteSystem,  // a document is open and the system clipboard holds wave data
  HasNoiseSample,  // a document is open and a noise sample is stored
};

// What the rules look at, gathered by the frame before it refreshes its menus and toolbars.
struct CommandState {
  bool hasDocument = false;
  bool canUndo = false;
  bool canRedo = false;
  bool canPaste = false;        // the editor's clipboard, document or not
  bool canPasteSystem = false;  // the system clipboard, document or not
  bool hasNoiseSample = false;
};
bool isEnabled(EnabledWhen rule, const CommandState& state);

struct CommandEntry {
  int32_t id;
  const char* menuText;  // nullptr: no menu item of its own (help text only)
  const char* keyText;   // shown after a tab in the menu item; nullptr: none
  const char* helpText;  // nullptr: no status-line help
  EnabledWhen enabledWhen;
};

// Ranges of ids that stand for many items of one kind (recent files, windows, documents of the
// command bar, the effect catalog's commands).
struct CommandRange {
  int32_t first, last;
  const char* helpText;
  EnabledWhen enabledWhen;
};

// Every command of the frame, in menu order.
const std::vector<CommandEntry>& commandTable();
const std::vector<CommandRange>& commandRanges();
const CommandEntry* findCommand(int32_t id);
// The menu item's text as the resource spells it: the menu text, then a tab and the key text.
std::string menuItemText(const CommandEntry& entry);

// The status-line help of a menu item or toolbar button (its row, else its range); nullptr when
// there is none.
const char* commandHelpText(int32_t id);
// The rule of an id: its row's, else its range's, else Always.
EnabledWhen commandEnabledWhen(int32_t id);
// Commands greyed while no document is open (every rule but Always); they do nothing then.
bool commandNeedsDocument(int32_t id);

struct ToolButton {
  int32_t command = 0;  // 0: a separator
  const char* tip = nullptr;
  Pictogram picture = Pictogram::Generic;
  EnabledWhen enabledWhen = EnabledWhen::Always;  // by button, since the click-and-pop button
                                                  // shares its command with Copy
};
const std::vector<ToolButton>& mainToolbarButtons();
const std::vector<ToolButton>& effectsToolbarButtons();

// The command of one of the command bar's tool entries (IDC_BAR_TOOL_FIRST … LAST: "Liste de
// Signets", "Liste des Zones", "Analyse de Fréquence", "Convertisseur de Lot"); 0 for another id.
int32_t barToolCommand(int32_t controlId);

// Main- and effects-toolbar buttons greyed without a document.
bool toolbarButtonNeedsDocument(int toolbarId, int32_t command);

}  // namespace tv
