// The property page of "Trelvox Test Gain (property page)", written from the documented
// IPropertyPage contract: a child window with the gain shown and two buttons, "Quart" (0.25) and
// "Demi" (0.5). A button only changes the page's pending value and tells the frame the page is
// dirty; Apply (the frame's OK or Apply) hands it to every object through ITestGain, and a frame
// closed without it leaves the objects as they were. Its faulting twin writes through a null
// pointer in Activate.
#include <ocidl.h>
#include <olectl.h>

#include <cstdio>
#include <vector>

#include "TestDmoGain.h"

namespace {

constexpr int kQuartButton = 101, kDemiButton = 102, kValueText = 103;
constexpr int kPageWidth = 220, kPageHeight = 90;
constexpr const wchar_t* kPageClass = L"TvTestDmoGainPage";

HMODULE thisModule() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&thisModule), &m);
  return m;
}

class GainPage final : public IPropertyPage {
 public:
  explicit GainPage(bool faulting) : faulting_(faulting) { testDmoObjectCreated(); }
  ~GainPage() {
    clearObjects();
    if (site_) site_->Release();
    testDmoObjectGone();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IPropertyPage)) return E_NOINTERFACE;
    *out = static_cast<IPropertyPage*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG r = InterlockedDecrement(&refs_);
    if (r == 0) delete this;
    return r;
  }

  HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* site) override {
    if (site_) site_->Release();
    site_ = site;
    if (site_) site_->AddRef();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Activate(HWND parent, LPCRECT rect, BOOL) override {
    if (faulting_) {
      volatile int* nowhere = nullptr;
      *nowhere = 1;  // an access violation inside the page
    }
    WNDCLASSW wc = {};
    wc.lpfnWndProc = pageProc;
    wc.hInstance = thisModule();
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kPageClass;
    RegisterClassW(&wc);  // already there from an earlier page: fine
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, L"", WS_CHILD, rect->left, rect->top,
                              rect->right - rect->left, rect->bottom - rect->top, parent, nullptr, thisModule(), this);
    if (!window_) return E_FAIL;
    CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 10, 10, 200, 16, window_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kValueText)), thisModule(), nullptr);
    CreateWindowExW(0, L"BUTTON", L"Quart", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 10, 40, 80, 26, window_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kQuartButton)), thisModule(), nullptr);
    CreateWindowExW(0, L"BUTTON", L"Demi", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 100, 40, 80, 26, window_,
                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(kDemiButton)), thisModule(), nullptr);
    showValue();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Deactivate() override {
    if (window_) DestroyWindow(window_);
    window_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* info) override {
    if (!info) return E_POINTER;
    static const wchar_t title[] = L"Gain";
    info->cb = sizeof *info;
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc(sizeof title));
    if (info->pszTitle) CopyMemory(info->pszTitle, title, sizeof title);
    info->size.cx = kPageWidth;
    info->size.cy = kPageHeight;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetObjects(ULONG count, IUnknown** objects) override {
    clearObjects();
    for (ULONG i = 0; i < count; ++i) {
      ITestGain* gain = nullptr;
      if (objects && objects[i] && SUCCEEDED(objects[i]->QueryInterface(kTestGainInterface, reinterpret_cast<void**>(&gain))))
        objects_.push_back(gain);
    }
    if (count && objects_.empty()) return E_NOINTERFACE;
    if (!objects_.empty()) objects_[0]->GetGain(&pending_);
    dirty_ = false;
    showValue();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Show(UINT show) override {
    if (window_) ShowWindow(window_, show);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Move(LPCRECT rect) override {
    if (window_ && rect) MoveWindow(window_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsPageDirty() override { return dirty_ ? S_OK : S_FALSE; }
  HRESULT STDMETHODCALLTYPE Apply() override {
    for (ITestGain* g : objects_) g->SetGain(pending_);
    dirty_ = false;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Help(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG*) override { return S_FALSE; }

 private:
  static LRESULT CALLBACK pageProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE)
      SetWindowLongPtrW(w, GWLP_USERDATA,
                        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
    GainPage* page = reinterpret_cast<GainPage*>(GetWindowLongPtrW(w, GWLP_USERDATA));
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED && page &&
        (LOWORD(wParam) == kQuartButton || LOWORD(wParam) == kDemiButton)) {
      page->choose(LOWORD(wParam) == kQuartButton ? 0.25f : 0.5f);
      return 0;
    }
    return DefWindowProcW(w, message, wParam, lParam);
  }

  void choose(float gain) {
    pending_ = gain;
    dirty_ = true;
    showValue();
    if (site_) site_->OnStatusChange(PROPPAGESTATUS_DIRTY);
  }
  void showValue() {
    if (!window_) return;
    wchar_t text[64];
    swprintf(text, 64, L"Gain : %.2f", static_cast<double>(pending_));
    SetDlgItemTextW(window_, kValueText, text);
  }
  void clearObjects() {
    for (ITestGain* g : objects_) g->Release();
    objects_.clear();
  }

  LONG refs_ = 1;
  IPropertyPageSite* site_ = nullptr;
  HWND window_ = nullptr;
  std::vector<ITestGain*> objects_;
  float pending_ = 0.5f;
  bool dirty_ = false;
  bool faulting_;
};

using PageFactory = StaticFactory<GainPage, bool>;

PageFactory gPageFactory(false), gFaultingPageFactory(true);

}  // namespace

IClassFactory* testPageFactory(REFCLSID clsid) {
  if (IsEqualCLSID(clsid, kTestGainPageClass)) return &gPageFactory;
  if (IsEqualCLSID(clsid, kTestFaultingPageClass)) return &gFaultingPageFactory;
  return nullptr;
}
