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

// The gain the object multiplies 16-bit samples by (0.5 until a page changes it).
struct ITestGain : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetGain(float* gain) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetGain(float gain) = 0;
};

// The page's class object (a static one).
IClassFactory* testGainPageFactory();
// The objects of the DLL alive (DllCanUnloadNow).
void testDmoObjectCreated();
void testDmoObjectGone();
