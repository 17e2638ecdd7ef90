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

// The class object of a page class (static ones); null for another class.
IClassFactory* testPageFactory(REFCLSID clsid);
// The objects of the DLL alive (DllCanUnloadNow).
void testDmoObjectCreated();
void testDmoObjectGone();
