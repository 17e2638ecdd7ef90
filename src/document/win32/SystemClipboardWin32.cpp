/*
 * Publishes a wave on the system clipboard by delayed rendering and reads waves back. announceWave
 * keeps a renderer and posts an empty CF_WAVE. A hidden owner window then runs the renderer when
 * Windows sends WM_RENDERFORMAT or WM_RENDERALLFORMATS, or the destructor runs it. pending_ is
 * shared among these paths, so at most one render follows each announcement. WM_DESTROYCLIPBOARD
 * drops the renderer once another program takes over the clipboard.
 */
#include "document/win32/SystemClipboardWin32.h"

#include <cstring>
#include <new>

#include "document/EditAlgorithms.h"

namespace tv {

namespace {

const wchar_t* const kOwnerClass = L"LTVClipboardOwner";

// Moves `bytes` into a movable global block for the clipboard; null when there is no memory.
HGLOBAL globalCopy(const std::vector<uint8_t>& bytes) {
  // Empty output and output larger than kMaxClipboardWaveBytes are refused before any memory is
  // allocated.
  if (bytes.empty() || static_cast<int64_t>(bytes.size()) > kMaxClipboardWaveBytes) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  std::memcpy(p, bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

}  // namespace

Win32SystemClipboard::Win32SystemClipboard() {
  WNDCLASSEXW wc = {sizeof(wc)};
  wc.lpfnWndProc = &Win32SystemClipboard::ownerProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kOwnerClass;
  RegisterClassExW(&wc);  // a second registration fails harmlessly
  owner_ = CreateWindowExW(0, kOwnerClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  // The pointer lets the static ownerProc reach this object.
  if (owner_) SetWindowLongPtrW(owner_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Win32SystemClipboard::~Win32SystemClipboard() {
  if (!owner_) return;
  // Hand over the data while the blocks it is made from still exist.
  if (pending_ && GetClipboardOwner() == owner_) renderNow(true);
  // Clearing the pointer first means that messages sent while the window is being destroyed no
  // longer reach this object.
  SetWindowLongPtrW(owner_, GWLP_USERDATA, 0);
  DestroyWindow(owner_);
}

bool Win32SystemClipboard::announceWave(Renderer render) {
  if (!owner_ || !OpenClipboard(owner_)) return false;
  // Emptying the clipboard while it is open with owner_ makes owner_ its owner, which is what
  // brings the render messages here.
  EmptyClipboard();
  render_ = std::move(render);
  SetClipboardData(CF_WAVE, nullptr);  // delayed rendering
  pending_ = true;
  CloseClipboard();
  return true;
}

void Win32SystemClipboard::renderNow(bool open) {
  if (!pending_ || !render_) return;
  // Cleared before the renderer runs, so a failed render is not attempted again by the destructor
  // or WM_RENDERALLFORMATS.
  pending_ = false;
  std::vector<uint8_t> bytes;
  bool rendered;
  try {
    rendered = render_(bytes);
  } catch (const std::bad_alloc&) {  // a sound too large for this process's memory: give nothing
    rendered = false;
  }
  HGLOBAL h = rendered ? globalCopy(bytes) : nullptr;
  if (!h) return;
  // During WM_RENDERFORMAT the clipboard must not be opened, so that path passes false.
  if (open && !OpenClipboard(owner_)) {
    GlobalFree(h);
    return;
  }
  // On success the system owns h; only a rejected handle is freed here.
  if (!SetClipboardData(CF_WAVE, h)) GlobalFree(h);
  if (open) CloseClipboard();
}

bool Win32SystemClipboard::hasWave() { return IsClipboardFormatAvailable(CF_WAVE) != 0; }

std::optional<std::vector<uint8_t>> Win32SystemClipboard::getWave() {
  if (!IsClipboardFormatAvailable(CF_WAVE) || !OpenClipboard(owner_)) return std::nullopt;
  std::optional<std::vector<uint8_t>> out;
  if (HANDLE h = GetClipboardData(CF_WAVE)) {
    const SIZE_T size = GlobalSize(h);
    const void* p = GlobalLock(h);
    // Data that is empty or larger than the limit yields no value rather than a huge copy.
    if (p && size > 0 && static_cast<int64_t>(size) <= kMaxClipboardWaveBytes) {
      try {
        out.emplace(static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + size);
      } catch (const std::bad_alloc&) {
        out.reset();
      }
    }
    if (p) GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

LRESULT CALLBACK Win32SystemClipboard::ownerProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<Win32SystemClipboard*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  switch (message) {
    case WM_RENDERFORMAT:
      if (self && wParam == CF_WAVE) {
        self->pending_ = true;  // each request renders the clipboard as it is now
        self->renderNow(false);
      }
      return 0;
    case WM_RENDERALLFORMATS:
      // Rendering happens only while this window still owns the clipboard.
      if (self && GetClipboardOwner() == h) self->renderNow(true);
      return 0;
    case WM_DESTROYCLIPBOARD:
      if (self) {
        // Another program emptied the clipboard, so there is nothing left to render.
        self->pending_ = false;
        self->render_ = nullptr;
      }
      return 0;
    default:
      return DefWindowProcW(h, message, wParam, lParam);
  }
}

}  // namespace tv
