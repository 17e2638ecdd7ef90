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
  kQueryPlayerDryRuns = 17,  // Player::DryRuns of the frame's player since its last Start (-1: none)
};

}  // namespace e2e
