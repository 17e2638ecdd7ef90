// The editor's commands as the menus, toolbars and status line show them: identifier, menu text
// (with its key after a tab) and the help text of the status line. The menu resource carries the
// same texts; a test compares the two so that neither drifts.
#pragma once
#include <cstdint>
#include <vector>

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
// récemment fermé." for the recent files (1050 … 1060), "Active la fenêtre sélectionnée." for
// 5017 … 5036, the About text under 6013; nullptr when there is none.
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

// Command identifiers the shell uses by name.
enum : int32_t {
  kCmdHelpButton = 9,
  kCmdNew = 1001, kCmdOpen = 1002, kCmdClose = 1003, kCmdSave = 1004, kCmdSaveAs = 1005,
  kCmdConvertRate = 1006, kCmdMono = 1007, kCmdStereo = 1008, kCmdOptions = 1010, kCmdLoadCd = 1011,
  kCmdOpenProject = 1013, kCmdCloseProject = 1014, kCmdSaveProject = 1015, kCmdSaveProjectAs = 1016,
  kCmdExit = 1048,
  kCmdUndo = 2001, kCmdCut = 2002, kCmdCopy = 2003, kCmdPaste = 2004, kCmdPasteMix = 2005, kCmdDelete = 2006,
  kCmdSelectAll = 2007, kCmdSelectFromStart = 2022, kCmdSelectToEnd = 2023, kCmdSelectTime = 2027,
  kCmdMarkFirst = 2030, kCmdMarkSecond = 2031, kCmdMarkRecall = 2032, kCmdRedo = 2033,
  kCmdRecord = 3001, kCmdPlay = 3002, kCmdPlaySlow = 3003, kCmdPlayNormal = 3004, kCmdPlayFast = 3005,
  kCmdStop = 3006, kCmdGoStart = 3007, kCmdRewind = 3008, kCmdForward = 3009, kCmdGoEnd = 3010,
  kCmdLoopPlay = 3011,
  kCmdNoiseSampleReduction = 4025, kCmdManualClickRepair = 7010,
  kCmdZoomIn = 5001, kCmdZoomOut = 5002, kCmdZoomSelection = 5003, kCmdZoomAll = 5004, kCmdZoomVertical = 5005,
  kCmdWavePlusMinus = 5007, kCmdWaveLeftRight = 5008, kCmdWaveDualLanes = 5013,
  kCmdCascade = 5009, kCmdTileHorizontal = 5010, kCmdTileVertical = 5011, kCmdArrangeIcons = 5012,
  kCmdCloseAll = 5040,
  kCmdHelpContents = 6000, kCmdBatch = 7003,
  kCmdRegionList = 8000, kCmdBookmark = 8001, kCmdBookmarkList = 8003, kCmdAddRegion = 8004,
  kCmdCommandBar = 9001, kCmdMainToolbar = 9002, kCmdEffectsToolbar = 9003, kCmdBarLeft = 9004,
  kCmdBarRight = 9005, kCmdAbout = 9090,
};

}  // namespace tv
