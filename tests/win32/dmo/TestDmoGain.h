// What the test media object with property pages and its page share inside tvtestdmo.dll: the
// object's private gain interface and the page's class.
#pragma once
#include <windows.h>
#include <unknwn.h>

// {E5C78673-FAE7-4709-9ED8-A5CD259858C6}
const IID kTestGainInterface = {0xe5c78673, 0xfae7, 0x4709, {0x9e, 0xd8, 0xa5, 0xcd, 0x25, 0x98, 0x58, 0xc6}};
// {6394A371-6F41-420B-9DBB-9D0192B0559D}
const CLSID kTestGainPageClass = {0x6394a371, 0x6f41, 0x420b, {0x9d, 0xbb, 0x9d, 0x01, 0x92, 0xb0, 0x55, 0x9d}};
constexpr const wchar_t* kTestGainPageKey = L"{6394A371-6F41-420B-9DBB-9D0192B0559D}";
constexpr const wchar_t* kTestGainPageName = L"Trelvox Test Gain Page";
// The same page, faulting (a write through a null pointer) when the frame activates it.
// {0B7E2C51-8D4A-4F3E-B1C6-5A9D2E7F4C18}
const CLSID kTestFaultingPageClass = {0x0b7e2c51, 0x8d4a, 0x4f3e, {0xb1, 0xc6, 0x5a, 0x9d, 0x2e, 0x7f, 0x4c, 0x18}};
constexpr const wchar_t* kTestFaultingPageKey = L"{0B7E2C51-8D4A-4F3E-B1C6-5A9D2E7F4C18}";
constexpr const wchar_t* kTestFaultingPageName = L"Trelvox Test Faulting Page";

// The gain the object multiplies 16-bit samples by (0.5 until a page changes it).
struct ITestGain : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetGain(float* gain) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetGain(float gain) = 0;
};

// A static class object making `Made` objects from one constructor argument (the kind).
template <class Made, class Arg>
class StaticFactory final : public IClassFactory {
 public:
  explicit StaticFactory(Arg arg) : arg_(arg) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
      *out = this;
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    Made* object = new Made(arg_);
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  Arg arg_;
};

// The class object of a page class (static ones); null for another class.
IClassFactory* testPageFactory(REFCLSID clsid);
// The objects of the DLL alive (DllCanUnloadNow).
void testDmoObjectCreated();
void testDmoObjectGone();
