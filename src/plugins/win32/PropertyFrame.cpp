#include "plugins/win32/PropertyFrame.h"

#include <commctrl.h>
#include <olectl.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/win32/FormDialog.h"
#include "formats/win32/ComScope.h"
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

struct Page {
  ComPtr<IPropertyPage> page;
  std::wstring title;
  SIZE size = {};
};

// Pages that cannot be created, take the object or describe themselves are left out.
std::vector<std::unique_ptr<Page>> createPages(IUnknown* object, const std::vector<CLSID>& classes, PageSite* site) {
  std::vector<std::unique_ptr<Page>> pages;
  for (const CLSID& clsid : classes) {
    auto made = std::make_unique<Page>();
    Page& p = *made;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, p.page.outVoid())) || !p.page)
      continue;
    PROPPAGEINFO info = {};
    info.cb = sizeof info;
    if (FAILED(p.page->SetPageSite(site)) || FAILED(p.page->SetObjects(1, &object)) ||
        FAILED(p.page->GetPageInfo(&info))) {
      p.page->SetObjects(0, nullptr);
      p.page->SetPageSite(nullptr);
      continue;
    }
    if (info.pszTitle) p.title = info.pszTitle;
    CoTaskMemFree(info.pszTitle);
    CoTaskMemFree(info.pszDocString);
    CoTaskMemFree(info.pszHelpFile);
    p.size = {std::clamp<LONG>(info.size.cx, 40, 1600), std::clamp<LONG>(info.size.cy, 20, 1200)};
    pages.push_back(std::move(made));
  }
  return pages;
}

// Every changed page applied; false when one refuses (the frame then stays open).
bool applyChanged(HWND frame, std::vector<std::unique_ptr<Page>>& pages) {
  bool all = true;
  for (auto& p : pages)
    if (p->page->IsPageDirty() == S_OK && FAILED(p->page->Apply())) all = false;
  const bool dirty = std::any_of(pages.begin(), pages.end(), [](const std::unique_ptr<Page>& p) { return p->page->IsPageDirty() == S_OK; });
  EnableWindow(GetDlgItem(frame, IDC_PROPERTY_APPLY), dirty);
  return all;
}

void moveItem(HWND frame, int id, int x, int y, int w, int h) {
  SetWindowPos(GetDlgItem(frame, id), nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The tabs around the largest page, the buttons under them, the frame around both, centred on
// `owner`; the area the pages take, in the frame's client coordinates.
RECT layOut(HWND frame, HWND owner, const std::vector<std::unique_ptr<Page>>& pages) {
  SIZE page = {};
  for (const auto& p : pages) page = {std::max(page.cx, p->size.cx), std::max(page.cy, p->size.cy)};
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

bool runPropertyFrame(HWND owner, IUnknown* object, const std::vector<CLSID>& classes) {
  if (!object || classes.empty()) return false;
  PageSite* site = new PageSite;
  std::vector<std::unique_ptr<Page>> pages = createPages(object, classes, site);
  if (pages.empty()) {
    site->Release();
    return false;
  }
  size_t shown = 0;
  RECT area = {};
  FormDialog form;
  form.init = [&](HWND frame) {
    site->attach(frame);
    HWND tabs = GetDlgItem(frame, IDC_PROPERTY_TABS);
    for (size_t i = 0; i < pages.size(); ++i) {
      TCITEMW item = {};
      item.mask = TCIF_TEXT;
      item.pszText = pages[i]->title.data();
      SendMessageW(tabs, TCM_INSERTITEMW, i, reinterpret_cast<LPARAM>(&item));
    }
    area = layOut(frame, owner, pages);
    // Every page lives as long as the frame; only the chosen tab's is shown.
    for (size_t i = 0; i < pages.size(); ++i) {
      pages[i]->page->Activate(frame, &area, TRUE);
      pages[i]->page->Show(i == 0 ? SW_SHOW : SW_HIDE);
    }
  };
  form.command = [&](HWND frame, int id, int code) {
    if (id != IDC_PROPERTY_APPLY || code != BN_CLICKED) return false;
    applyChanged(frame, pages);
    return true;
  };
  form.accept = [&](HWND frame) -> std::optional<FieldRefusal> {
    if (!applyChanged(frame, pages))
      return FieldRefusal{IDC_PROPERTY_TABS, "Une page a refusé ses nouvelles valeurs.", "property Sheet", MB_ICONWARNING};
    return std::nullopt;
  };
  form.message = [&](HWND frame, UINT message, WPARAM, LPARAM lParam) -> INT_PTR {
    if (message == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->idFrom == IDC_PROPERTY_TABS &&
        reinterpret_cast<NMHDR*>(lParam)->code == TCN_SELCHANGE) {
      const LRESULT chosen = SendDlgItemMessageW(frame, IDC_PROPERTY_TABS, TCM_GETCURSEL, 0, 0);
      if (chosen >= 0 && static_cast<size_t>(chosen) < pages.size() && static_cast<size_t>(chosen) != shown) {
        pages[shown]->page->Show(SW_HIDE);
        shown = static_cast<size_t>(chosen);
        pages[shown]->page->Show(SW_SHOW);
      }
      return TRUE;
    }
    if (message == WM_DESTROY) {
      // The pages take their windows down while the frame still holds them.
      for (auto& p : pages) p->page->Deactivate();
      site->attach(nullptr);
    }
    return FALSE;
  };
  const INT_PTR end = runFormDialog(owner, L"LPropertyFrame", form);
  for (auto& p : pages) {
    p->page->SetObjects(0, nullptr);
    p->page->SetPageSite(nullptr);
  }
  pages.clear();
  site->Release();
  return end == IDOK || end == IDCANCEL;
}

}  // namespace tv
