// Linked only into trelvox-test.exe: installs the frame's answer to the test driver's queries
// (TestQuery.h). It reads what the frame shows and changes nothing.
#include <windows.h>
#include <commctrl.h>

#include <map>

#include "TestQuery.h"
#include "app/win32/MainFrame.h"
#include "audio/Player.h"
#include "audio/Transport.h"
#include "document/Selection.h"
#include "store/Sound.h"

namespace {

std::map<int, int> g_commandCounts;

LRESULT answer(tv::MainFrame& frame, WPARAM query, LPARAM arg) {
  tv::DocEntry* e = frame.activeEntry();
  const tv::AudioDocument* d = e ? e->doc.get() : nullptr;
  switch (static_cast<int>(query)) {
    case e2e::kQueryMenuState:
      frame.UpdateUserInterface(false);
      return static_cast<LRESULT>(GetMenuState(GetMenu(frame.hwnd), static_cast<UINT>(arg), MF_BYCOMMAND));
    case e2e::kQueryCommandCount: {
      auto it = g_commandCounts.find(static_cast<int>(arg));
      return it == g_commandCounts.end() ? 0 : it->second;
    }
    case e2e::kQuerySelStart: return d ? d->selectionStart : -1;
    case e2e::kQuerySelEnd: return d ? d->selectionEnd : -1;
    case e2e::kQueryCursor: return d ? d->cursor : -1;
    case e2e::kQueryDocumentCount: return static_cast<LRESULT>(frame.documentCount());
    case e2e::kQueryModified: return d ? d->modified : -1;
    case e2e::kQueryLength: return d ? tv::soundLength(d->sound) : -1;
    case e2e::kQueryRate: return d ? d->sound.sampleRate : -1;
    case e2e::kQueryChannels: return d ? d->sound.channels : -1;
    case e2e::kQueryBusy: return tv::BusyDepth();
    case e2e::kQueryPlayerDryRuns: return frame.transport() ? frame.transport()->player().DryRuns() : -1;
    case e2e::kQueryShortcutCount: return static_cast<LRESULT>(frame.shortcutCount());
    case e2e::kQueryToolbarState:
      frame.UpdateUserInterface(false);
      return SendMessageW(frame.toolbar(HIWORD(arg)), TB_GETSTATE, LOWORD(arg), 0);
    case e2e::kQueryTransportEnabled:
      frame.UpdateUserInterface(false);
      return IsWindowEnabled(GetDlgItem(frame.hwnd, static_cast<int>(arg)));
    case e2e::kQueryMenuTextLength:
      frame.UpdateUserInterface(false);
      return GetMenuStringW(GetMenu(frame.hwnd), static_cast<UINT>(arg), nullptr, 0, MF_BYCOMMAND);
    default:
      return 0;
  }
}

bool hook(tv::MainFrame& frame, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  static const UINT query = RegisterWindowMessageW(e2e::kTestQueryMessage);
  if (message == query) {
    result = answer(frame, wParam, lParam);
    return true;
  }
  // A command that arrives while the frame is busy waits and arrives again afterwards: it is
  // counted when the frame takes it.
  if (message == WM_COMMAND && !tv::MainFrame::busy()) ++g_commandCounts[LOWORD(wParam)];
  return false;
}

[[maybe_unused]] const bool g_installed = (tv::setFrameMessageHook(&hook), true);

}  // namespace
