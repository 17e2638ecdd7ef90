// Linked only into trelvox-test.exe: installs the frame's answer to the test driver's queries
// (TestQuery.h). It reads what the frame shows and changes nothing.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "TestQuery.h"
#include "app/win32/MainFrame.h"
#include "audio/Player.h"
#include "audio/Transport.h"
#include "document/Selection.h"
#include "store/BlockStreams.h"
#include "store/Sound.h"
#include "ui/win32/DocumentWindow.h"

namespace {

std::map<int, int> g_commandCounts;

// FNV-1a over every segment's block, offset, length and gain: any edit or effect changes it.
LRESULT soundDigest(const tv::Sound& sound) {
  uint32_t h = 2166136261u;
  auto mix = [&h](int32_t v) {
    for (int i = 0; i < 4; ++i) {
      h ^= static_cast<uint32_t>(v >> (8 * i)) & 0xFF;
      h *= 16777619u;
    }
  };
  for (const tv::Segment* s = sound.first; s; s = s->next) {
    mix(s->block);
    mix(s->offset);
    mix(s->length);
    mix(s->gain);
  }
  return static_cast<LRESULT>(h & 0x7FFFFFFF);
}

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
    case e2e::kQueryPlaying: {
      tv::Transport* t = frame.transport();
      return t && t->player().IsActive();
    }
    case e2e::kQueryPlayStarts: {
      tv::Transport* t = frame.transport();
      return t ? t->player().Starts() : -1;
    }
    case e2e::kQueryViewStart: return d ? d->viewStart : -1;
    case e2e::kQueryViewEnd: return d ? d->viewEnd : -1;
    case e2e::kQueryWaveLayout: return d ? d->waveLayout : -1;
    case e2e::kQueryWaveOption: return d ? d->waveOption : -1;
    case e2e::kQuerySoundDigest: return d ? soundDigest(d->sound) : -1;
    case e2e::kQueryPlayerDryRuns: return frame.transport() ? frame.transport()->player().DryRuns() : -1;
    case e2e::kQueryShortcutCount: return static_cast<LRESULT>(frame.shortcutCount());
    case e2e::kQueryToolbarState:
      frame.UpdateUserInterface(false);
      return SendMessageW(frame.toolbar(HIWORD(arg)), TB_GETSTATE, LOWORD(arg), 0);
    case e2e::kQueryToolbarButtonCenter: {
      HWND bar = frame.toolbar(HIWORD(arg));
      const LRESULT index = SendMessageW(bar, TB_COMMANDTOINDEX, LOWORD(arg), 0);
      RECT r;
      if (index < 0 || !SendMessageW(bar, TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r))) return -1;
      return MAKELONG((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    case e2e::kQueryTransportEnabled:
      frame.UpdateUserInterface(false);
      return IsWindowEnabled(GetDlgItem(frame.hwnd, static_cast<int>(arg)));
    case e2e::kQueryMenuTextLength:
      frame.UpdateUserInterface(false);
      return GetMenuStringW(GetMenu(frame.hwnd), static_cast<UINT>(arg), nullptr, 0, MF_BYCOMMAND);
    case e2e::kQueryBookmarkRows: {
      HWND list = frame.marks().bookmarkList();
      return list ? ListView_GetItemCount(tv::markList(list)) : -1;
    }
    case e2e::kQueryBookmarkVisits: {
      HWND list = frame.marks().bookmarkList();
      return list ? std::atoi(tv::listCellText(tv::markList(list), static_cast<int>(arg), 2).c_str()) : -1;
    }
    case e2e::kQueryRegionCount: return static_cast<LRESULT>(frame.marks().workspace().regions.size());
    case e2e::kQueryRegionPlaying: return frame.marks().regionPlaying();
    case e2e::kQueryBookmarkCount: return d ? static_cast<LRESULT>(d->bookmarks.size()) : -1;
    case e2e::kQuerySoundHash: {
      if (!d) return 0;
      tv::SourceRef s = tv::openBlockReader(d->sound);
      std::vector<int32_t> buffer(8192 * static_cast<size_t>(s->channels));
      uint32_t h = 2166136261u;
      for (int32_t at = 0, n = s->length(); at < n; at += 8192) {
        const int32_t k = std::min(8192, n - at);
        s->read(buffer.data(), k);
        for (int32_t i = 0; i < k * s->channels; ++i) h = (h ^ static_cast<uint32_t>(buffer[static_cast<size_t>(i)])) * 16777619u;
      }
      return static_cast<LRESULT>(h & 0x7FFFFFFF);
    }
    case e2e::kQueryDrawnLength: {
      tv::DocumentWindow* w = e ? tv::DocumentWindow::from(e->child) : nullptr;
      return d && w && w->overview().engine().waitIdle(0) && w->mainView().engine().waitIdle(0) ? tv::soundLength(d->sound) : -1;
    }
    case e2e::kQueryRegionLength: {
      const auto& regions = frame.marks().workspace().regions;
      return arg >= 0 && static_cast<size_t>(arg) < regions.size() ? tv::soundLength(regions[static_cast<size_t>(arg)].sound) : -1;
    }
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
