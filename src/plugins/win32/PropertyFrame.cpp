#include "plugins/win32/PropertyFrame.h"

#include <commctrl.h>
#include <olectl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/win32/FormDialog.h"
#include "effects/PluginGuard.h"
#include "plugins/win32/PluginDialogIds.h"

namespace tv {

namespace {

// The frame's side of the pages: a page that reports a change enables "Appliquer".
class PageSite final : public IPropertyPageSite {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IPropertyPageSite)) return E_NOINTERFACE;
    *out = static_cast<IPropertyPageSite*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG r = InterlockedDecrement(&refs_);
    if (r == 0) delete this;
    return static_cast<ULONG>(r);
  }
  HRESULT STDMETHODCALLTYPE OnStatusChange(DWORD flags) override {
    if ((flags & (PROPPAGESTATUS_DIRTY | PROPPAGESTATUS_VALIDATE)) && frame_)
      EnableWindow(GetDlgItem(frame_, IDC_PROPERTY_APPLY), TRUE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetLocaleID(LCID* locale) override {
    if (!locale) return E_POINTER;
    *locale = GetUserDefaultLCID();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPageContainer(IUnknown** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return S_FALSE; }

  void attach(HWND frame) { frame_ = frame; }

 private:
  LONG refs_ = 1;
  HWND frame_ = nullptr;
};

// Every call into the pages' code runs under the plug-in fault guard. After a fault nothing of
// theirs is called again, not even Release: their code or state may be damaged.
class PageGuard {
 public:
  template <class F>
  HRESULT call(F f) {
    if (faulted_) return E_UNEXPECTED;
    HRESULT hr = E_FAIL;
    auto run = [&] { hr = f(); };
    if (guardedPluginCall(run) == PluginCallResult::Faulted) {
      faulted_ = true;
      return E_UNEXPECTED;
    }
    return hr;
  }
  bool faulted() const { return faulted_; }

 private:
  bool faulted_ = false;
};

struct Page {
  IPropertyPage* page = nullptr;
  std::wstring title;
  SIZE size = {};
};
using Pages = std::vector<Page>;

// The pages let go of the object and the site, and are released (unless one faulted).
void releasePages(Pages& pages, PageGuard& guard) {
  for (Page& p : pages)
    guard.call([&] {
      p.page->SetObjects(0, nullptr);
      p.page->SetPageSite(nullptr);
      p.page->Release();
      return S_OK;
    });
  pages.clear();
}

// Pages that cannot be created, take the object or describe themselves are left out.
Pages createPages(IUnknown* object, const std::vector<CLSID>& classes, PageSite* site, PageGuard& guard) {
  Pages pages;
  for (const CLSID& clsid : classes) {
    Page p;
    if (FAILED(guard.call([&] {
          return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, reinterpret_cast<void**>(&p.page));
        })) ||
        !p.page)
      continue;
    PROPPAGEINFO info = {};
    info.cb = sizeof info;
    const HRESULT hr = guard.call([&] {
      HRESULT r = p.page->SetPageSite(site);
      if (SUCCEEDED(r)) r = p.page->SetObjects(1, &object);
      if (SUCCEEDED(r)) r = p.page->GetPageInfo(&info);
      return r;
    });
    if (guard.faulted()) break;
    if (FAILED(hr)) {
      Pages refused{p};
      releasePages(refused, guard);
      continue;
    }
    if (info.pszTitle) p.title = info.pszTitle;
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    p.size = {std::clamp<LONG>(info.size.cx, 40, 1600), std::clamp<LONG>(info.size.cy, 20, 1200)};
    pages.push_back(p);
  }
  return pages;
}

bool isDirty(Page& p, PageGuard& guard) { return guard.call([&] { return p.page->IsPageDirty(); }) == S_OK; }

// Every changed page applied; false when one refuses (the frame then stays open).
bool applyChanged(HWND frame, Pages& pages, PageGuard& guard) {
  bool all = true;
  for (Page& p : pages)
    if (isDirty(p, guard) && FAILED(guard.call([&] { return p.page->Apply(); }))) all = false;
  const bool dirty = std::any_of(pages.begin(), pages.end(), [&](Page& p) { return isDirty(p, guard); });
  EnableWindow(GetDlgItem(frame, IDC_PROPERTY_APPLY), dirty);
  return all;
}

void moveItem(HWND frame, int id, int x, int y, int w, int h) {
  SetWindowPos(GetDlgItem(frame, id), nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The tabs around the largest page, the buttons under them, the frame around both, centred on
// `owner`; the area the pages take, in the frame's client coordinates.
RECT layOut(HWND frame, HWND owner, const Pages& pages) {
  SIZE page = {};
  for (const Page& p : pages) page = {std::max(page.cx, p.size.cx), std::max(page.cy, p.size.cy)};
  RECT unit = {7, 7, 50, 14};  // margin and button size in dialog units
  MapDialogRect(frame, &unit);
  const int margin = unit.left, gap = unit.top / 2, bw = unit.right, bh = unit.bottom;
  HWND tabs = GetDlgItem(frame, IDC_PROPERTY_TABS);
  RECT around = {0, 0, page.cx, page.cy};
  TabCtrl_AdjustRect(tabs, TRUE, &around);
  const int tabsW = std::max<int>(around.right - around.left, 3 * bw + 2 * gap);
  const int tabsH = around.bottom - around.top;
  moveItem(frame, IDC_PROPERTY_TABS, margin, margin, tabsW, tabsH);
  const int y = margin + tabsH + margin, right = margin + tabsW;
  moveItem(frame, IDC_PROPERTY_APPLY, right - bw, y, bw, bh);
  moveItem(frame, IDCANCEL, right - 2 * bw - gap, y, bw, bh);
  moveItem(frame, IDOK, right - 3 * bw - 2 * gap, y, bw, bh);
  RECT outer = {0, 0, tabsW + 2 * margin, y + bh + margin};
  AdjustWindowRectEx(&outer, static_cast<DWORD>(GetWindowLongW(frame, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongW(frame, GWL_EXSTYLE)));
  RECT over = {};
  if (!owner || !GetWindowRect(owner, &over)) SystemParametersInfoW(SPI_GETWORKAREA, 0, &over, 0);
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  SetWindowPos(frame, nullptr, std::max<LONG>(0, (over.left + over.right - w) / 2),
               std::max<LONG>(0, (over.top + over.bottom - h) / 2), w, h, SWP_NOZORDER);
  const int left = margin - around.left, top = margin - around.top;
  return {left, top, left + page.cx, top + page.cy};
}

}  // namespace

PropertyFrameEnd runPropertyFrame(HWND owner, IUnknown* object, const std::vector<CLSID>& classes) {
  if (!object || classes.empty()) return PropertyFrameEnd::NoPages;
  PageGuard guard;
  PageSite* site = new PageSite;
  Pages pages = createPages(object, classes, site, guard);
  size_t shown = 0;
  RECT area = {};
  FormDialog form;
  // A page that faulted: the frame closes, and nothing of the pages is called again.
  auto faulted = [&](HWND frame) {
    if (guard.faulted()) EndDialog(frame, IDABORT);
    return guard.faulted();
  };
  form.init = [&](HWND frame) {
    site->attach(frame);
    HWND tabs = GetDlgItem(frame, IDC_PROPERTY_TABS);
    for (size_t i = 0; i < pages.size(); ++i) {
      TCITEMW item = {};
      item.mask = TCIF_TEXT;
      item.pszText = pages[i].title.data();
      SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    area = layOut(frame, owner, pages);
    // Every page lives as long as the frame; only the chosen tab's is shown.
    for (size_t i = 0; i < pages.size(); ++i)
      guard.call([&] {
        const HRESULT hr = pages[i].page->Activate(frame, &area, TRUE);
        pages[i].page->Show(i == 0 ? SW_SHOW : SW_HIDE);
        return hr;
      });
    faulted(frame);
  };
  form.command = [&](HWND frame, int id, int code) {
    if (id != IDC_PROPERTY_APPLY || code != BN_CLICKED) return false;
    applyChanged(frame, pages, guard);
    faulted(frame);
    return true;
  };
  form.accept = [&](HWND frame) -> std::optional<FieldRefusal> {
    const bool applied = applyChanged(frame, pages, guard);
    if (faulted(frame)) return std::nullopt;
    if (!applied)
      return FieldRefusal{IDC_PROPERTY_TABS, "Une page a refusé ses nouvelles valeurs.", "property Sheet", MB_ICONWARNING};
    return std::nullopt;
  };
  form.message = [&](HWND frame, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->idFrom == IDC_PROPERTY_TABS &&
        reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE) {
      const LRESULT chosen = SendDlgItemMessageW(frame, IDC_PROPERTY_TABS, TCM_GETCURSEL, 0, 0);
      if (chosen >= 0 && static_cast<size_t>(chosen) < pages.size() && static_cast<size_t>(chosen) != shown) {
        guard.call([&] { return pages[shown].page->Show(SW_HIDE); });
        shown = static_cast<size_t>(chosen);
        guard.call([&] { return pages[shown].page->Show(SW_SHOW); });
        faulted(frame);
      }
      return TRUE;
    }
    if (message == WM_DESTROY) {
      // The pages take their windows down while the frame still holds them.
      for (Page& p : pages) guard.call([&] { return p.page->Deactivate(); });
      site->attach(nullptr);
    }
    return FALSE;
  };
  INT_PTR end = -1;
  if (!pages.empty() && !guard.faulted()) end = runFormDialog(owner, L"LPropertyFrame", form);
  releasePages(pages, guard);
  site->Release();
  if (guard.faulted()) return PropertyFrameEnd::Faulted;
  return end == IDOK || end == IDCANCEL ? PropertyFrameEnd::Shown : PropertyFrameEnd::NoPages;
}

}  // namespace tv
