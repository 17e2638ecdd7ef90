// The queries the test build of the editor (trelvox-test.exe) answers through its registered
// message "TrelvoxTestQuery": wParam the query, lParam its argument. Another process's menus cannot
// be read under Wine, so the frame answers for them. Every query only reads: the tests change
// documents through the editor's own commands. The release trelvox.exe has no such message.
#pragma once

namespace e2e {

constexpr const wchar_t* kTestQueryMessage = L"TrelvoxTestQuery";

enum TestQuery : int {
  kQueryMenuState = 1,     // GetMenuState of command lParam after the interface refresh
  kQueryCommandCount = 2,  // how often command lParam reached the command handler
  kQuerySelStart = 3,
  kQuerySelEnd = 4,
  kQueryCursor = 5,
  kQueryDocumentCount = 6,
  kQueryModified = 7,      // the active document's flag (-1 without one)
  kQueryLength = 9,
  kQueryBusy = 10,         // the busy count: tasks, modal dialogs and loops now running
  kQueryShortcutCount = 11,
  kQueryToolbarState = 12,  // TB_GETSTATE of button lParam (low word) on toolbar 89 or 90 (high word)
  kQueryTransportEnabled = 13,
  kQueryMenuTextLength = 14,  // length of the menu text of command lParam after the interface refresh
  kQueryRate = 15,            // the active document's sample rate (-1 without one)
  kQueryChannels = 16,
  // Bookmarks, regions and projects.
  kQueryBookmarkRows = 60,    // rows of the bookmark list window (-1 while it is closed)
  kQueryBookmarkVisits = 61,  // the "Nombre de Visites" column of row lParam, as a number
  kQueryRegionCount = 62,
  kQueryRegionPlaying = 63,   // the region list's player is playing
  kQueryBookmarkCount = 64,   // the active document's bookmarks (-1 without one)
  kQuerySoundHash = 65,       // FNV-1a of the active document's samples (0 without one)
  kQueryRegionLength = 66,    // frames of region lParam (-1 when there is none)
  // The active document's length once both its views computed what they show, else -1 (one round
  // trip for a poll that runs while a task answers messages only between its chunks).
  kQueryDrawnLength = 67,
  // What a command may change besides the above (numbered apart so that queries added elsewhere
  // do not collide).
  kQueryPlaying = 40,       // the player is active (playing or paused)
  kQueryViewStart = 41,     // the active document's view range
  kQueryViewEnd = 42,
  kQueryWaveLayout = 43,    // the active document's wave layout (0 +/-, 1 L/R, 2 two lanes)
  kQueryWaveOption = 44,    // the active document's vertical zoom
  kQuerySoundDigest = 45,   // a digest of the active document's segment chain: blocks, ranges, gains
  kQueryPlayerDryRuns = 17,  // Player::DryRuns of the frame's player since its last Start (-1: none)
  // The centre of command lParam's (low word) button on toolbar 89 or 90 (high word), in the
  // toolbar's client coordinates, as MAKELONG(x, y); -1 when the toolbar has no such button.
  kQueryToolbarButtonCenter = 18,
  kQueryPlayStarts = 19,  // playbacks the frame's player has started (-1: no player)
};

}  // namespace e2e
