// The system clipboard's wave format (CF_WAVE) for the editor: Copy announces the format without
// data and renders it only when another program asks (WM_RENDERFORMAT), or when this program is
// about to go (WM_RENDERALLFORMATS, which must come before the working folder is emptied: the
// object renders then at the latest, in its destructor). A hidden window of its own owns the data.
#pragma once
#include <windows.h>

#include "document/EditHost.h"

namespace tv {

class Win32SystemClipboard : public SystemClipboard {
 public:
  Win32SystemClipboard();
  ~Win32SystemClipboard() override;
  Win32SystemClipboard(const Win32SystemClipboard&) = delete;
  Win32SystemClipboard& operator=(const Win32SystemClipboard&) = delete;

  bool announceWave(Renderer render) override;
  bool hasWave() override;
  std::optional<std::vector<uint8_t>> getWave() override;

  // Puts the rendered wave data on the clipboard now (the clipboard is open, or opened here when
  // `open` is true); nothing when there is nothing to give or no memory for it.
  void renderNow(bool open);

 private:
  static LRESULT CALLBACK ownerProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
  HWND owner_ = nullptr;
  Renderer render_;
  bool pending_ = false;  // announced and not rendered yet
};

}  // namespace tv
