// The IMediaBuffer the host hands to ProcessInput and ProcessOutput: a window on bytes the caller
// owns (the filter's buffers), pointed at anew before each call. It lives on the caller's stack
// while the object uses it; an object that keeps a reference past the call only gets the count.
#pragma once
#include <windows.h>
#include <mediaobj.h>

namespace tv {

class MemoryMediaBuffer final : public IMediaBuffer {
 public:
  void point(BYTE* data, DWORD capacity, DWORD length) {
    data_ = data;
    capacity_ = capacity;
    length_ = length;
  }
  DWORD length() const { return length_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMediaBuffer)) {
      *out = static_cast<IMediaBuffer*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override { return InterlockedDecrement(&refs_); }
  HRESULT STDMETHODCALLTYPE SetLength(DWORD length) override {
    if (length > capacity_) return E_INVALIDARG;
    length_ = length;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMaxLength(DWORD* capacity) override {
    if (!capacity) return E_POINTER;
    *capacity = capacity_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetBufferAndLength(BYTE** data, DWORD* length) override {
    if (!data && !length) return E_POINTER;
    if (data) *data = data_;
    if (length) *length = length_;
    return S_OK;
  }

 private:
  BYTE* data_ = nullptr;
  DWORD capacity_ = 0;
  DWORD length_ = 0;
  LONG refs_ = 1;
};

}  // namespace tv
