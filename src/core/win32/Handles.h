// Thin owners of Win32 handles and GDI objects: each frees what it holds when it goes, so an early
// return or a failed call in between cannot leak a handle or leave a pen selected into a DC.
#pragma once
#include <windows.h>

#include <utility>

namespace tv {

// One handle of type H (null when there is none), released by Free. Moves, never copies; `reset`
// releases what it held.
template <typename H, auto Free>
class Owned {
 public:
  Owned() = default;
  explicit Owned(H handle) : handle_(handle) {}
  ~Owned() { reset(); }
  Owned(Owned&& other) noexcept : handle_(other.release()) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  H get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  H release() { return std::exchange(handle_, nullptr); }
  void reset(H handle = nullptr) {
    if (handle_) Free(handle_);
    handle_ = handle;
  }

 private:
  H handle_ = nullptr;
};

namespace handles {
inline void closeHandle(HANDLE h) { CloseHandle(h); }
inline void deleteObject(HGDIOBJ h) { DeleteObject(h); }
inline void deleteDc(HDC h) { DeleteDC(h); }
inline void destroyIcon(HICON h) { DestroyIcon(h); }
inline void closeKey(HKEY h) { RegCloseKey(h); }
}  // namespace handles

// Kernel objects: events, mutexes, processes, threads (null when absent).
using UniqueHandle = Owned<HANDLE, handles::closeHandle>;
// Files from CreateFile, which fails with INVALID_HANDLE_VALUE rather than null.
class UniqueFile : public Owned<HANDLE, handles::closeHandle> {
 public:
  UniqueFile() = default;
  explicit UniqueFile(HANDLE h) : Owned(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
};
using UniqueKey = Owned<HKEY, handles::closeKey>;
using UniqueIcon = Owned<HICON, handles::destroyIcon>;
// A pen, brush, font or bitmap this code created (never a stock object).
template <typename G>
using GdiObject = Owned<G, handles::deleteObject>;
using UniquePen = GdiObject<HPEN>;
using UniqueBrush = GdiObject<HBRUSH>;
using UniqueFont = GdiObject<HFONT>;
using UniqueBitmap = GdiObject<HBITMAP>;
// A memory DC from CreateCompatibleDC.
using MemoryDc = Owned<HDC, handles::deleteDc>;

// Selects an object into a DC for this scope; the previous one is selected back on leaving (before
// the object's own owner, declared earlier, deletes it).
class SelectScope {
 public:
  SelectScope(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
  ~SelectScope() {
    if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
  }
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// BeginPaint … EndPaint around a WM_PAINT handler.
class PaintScope {
 public:
  explicit PaintScope(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~PaintScope() { EndPaint(window_, &paint_); }
  PaintScope(const PaintScope&) = delete;
  PaintScope& operator=(const PaintScope&) = delete;
  HDC dc() const { return dc_; }
  const PAINTSTRUCT& paint() const { return paint_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_ = {};
  HDC dc_;
};

// GetDC … ReleaseDC (the screen's DC for a null window).
class WindowDc {
 public:
  explicit WindowDc(HWND window = nullptr) : window_(window), dc_(GetDC(window)) {}
  ~WindowDc() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

}  // namespace tv
