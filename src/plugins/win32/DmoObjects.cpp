#include "plugins/win32/DmoObjects.h"

#include <mmreg.h>
#include <mmsystem.h>
#include <dmo.h>
#include <ocidl.h>
#include <olectl.h>
#include <uuids.h>

#include "core/win32/WideText.h"
#include "effects/PluginGuard.h"
#include "formats/win32/ComScope.h"
#include "plugins/win32/MemoryMediaBuffer.h"
#include "plugins/win32/PropertyFrame.h"

namespace tv {

namespace {

// A media object behind IDmo. Every HRESULT that reports failure fails the call; S_FALSE from
// ProcessOutput means "nothing to give" and is no failure. Every call into the object runs under
// the fault guard: a processor fault inside the object fails the call, and the class is quarantined
// for the rest of the session (its object is never called again, not even to be released).
class ComDmo final : public IDmo {
 public:
  ComDmo(IMediaObject* object, std::string key) : object_(object), key_(std::move(key)) {
    object_->AddRef();
    IMediaObjectInPlace* inPlace = nullptr;
    if (call([&] { return object_->QueryInterface(IID_IMediaObjectInPlace, reinterpret_cast<void**>(&inPlace)); }) &&
        inPlace)
      inPlace_ = inPlace;
  }
  ~ComDmo() override {
    if (faulted_) return;  // its code may be damaged: leave the references alone
    auto release = [&] {
      if (inPlace_) inPlace_->Release();
      object_->Release();
    };
    guardedPluginCall(release);
  }

  IMediaObject* object() const { return object_; }
  bool faulted() const { return faulted_; }
  // Code of the object's DLL faulted elsewhere (its property page): the same as a fault of its own.
  void markFaulted() {
    faulted_ = true;
    PluginQuarantine::session().mark(key_);
  }

  // The classes of the object's property pages; none without ISpecifyPropertyPages.
  std::vector<CLSID> propertyPages() {
    std::vector<CLSID> classes;
    ISpecifyPropertyPages* pages = nullptr;
    call([&] { return object_->QueryInterface(IID_ISpecifyPropertyPages, reinterpret_cast<void**>(&pages)); });
    if (!pages) return classes;
    CAUUID ids = {};
    if (call([&] { return pages->GetPages(&ids); }) && ids.pElems)
      classes.assign(ids.pElems, ids.pElems + ids.cElems);
    CoTaskMemFree(ids.pElems);
    call([&] {
      pages->Release();
      return S_OK;
    });
    return classes;
  }

  bool prepare(const DmoPcmType& type) override {
    if (faulted_) return false;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = type.channels;
    format.nSamplesPerSec = type.samplesPerSecond;
    format.nAvgBytesPerSec = type.averageBytesPerSecond;
    format.nBlockAlign = type.blockAlign;
    format.wBitsPerSample = type.bitsPerSample;
    DMO_MEDIA_TYPE mt = {};
    mt.majortype = MEDIATYPE_Audio;
    mt.subtype = MEDIASUBTYPE_PCM;
    mt.bFixedSizeSamples = TRUE;
    mt.lSampleSize = type.blockAlign;
    mt.formattype = FORMAT_WaveFormatEx;
    mt.cbFormat = sizeof format;
    mt.pbFormat = reinterpret_cast<BYTE*>(&format);
    // What an earlier run left in the object (tails, an input it still holds) goes first; then the
    // types are set afresh, so a run at another rate or channel count gets the right ones.
    return call([&] {
      object_->Flush();
      object_->SetInputType(0, nullptr, DMO_SET_TYPEF_CLEAR);
      object_->SetOutputType(0, nullptr, DMO_SET_TYPEF_CLEAR);
      HRESULT hr = object_->SetInputType(0, &mt, 0);
      if (SUCCEEDED(hr)) hr = object_->SetOutputType(0, &mt, 0);
      if (SUCCEEDED(hr)) hr = object_->AllocateStreamingResources();
      return hr;
    });
  }
  bool hasInPlace() const override { return inPlace_ != nullptr; }
  bool processInPlace(uint8_t* data, size_t bytes) override {
    return call([&] { return inPlace_->Process(static_cast<ULONG>(bytes), data, 0, DMO_INPLACE_NORMAL); });
  }
  bool processInput(const uint8_t* data, size_t bytes) override {
    MemoryMediaBuffer buffer;
    const DWORD n = static_cast<DWORD>(bytes);
    buffer.point(const_cast<BYTE*>(data), n, n);
    return call([&] { return object_->ProcessInput(0, &buffer, 0, 0, 0); });
  }
  bool processOutput(uint8_t* out, size_t capacity, size_t& produced, bool& incomplete) override {
    MemoryMediaBuffer buffer;
    buffer.point(out, static_cast<DWORD>(capacity), 0);
    DMO_OUTPUT_DATA_BUFFER slot = {};
    slot.pBuffer = &buffer;
    DWORD status = 0;
    HRESULT result = S_OK;
    if (!call([&] { return result = object_->ProcessOutput(0, 1, &slot, &status); })) return false;
    produced = result == S_FALSE ? 0 : buffer.length();
    incomplete = result != S_FALSE && (slot.dwStatus & DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE) != 0;
    return true;
  }

 private:
  // Runs `f` (which returns an HRESULT) under the guard: true when it ran and succeeded.
  template <class F>
  bool call(F f) {
    if (faulted_) return false;
    HRESULT hr = E_FAIL;
    auto run = [&] { hr = f(); };
    if (guardedPluginCall(run) == PluginCallResult::Faulted) {
      faulted_ = true;
      PluginQuarantine::session().mark(key_);
      return false;
    }
    return SUCCEEDED(hr);
  }

  IMediaObject* object_;
  IMediaObjectInPlace* inPlace_ = nullptr;
  std::string key_;
  bool faulted_ = false;
};

// The quarantine key of a class: its identifier as the registry spells it.
std::string classKey(const CLSID& clsid) {
  wchar_t text[64] = {};
  StringFromGUID2(clsid, text, 64);
  return narrow(std::wstring(text));
}

// What a class that could not be created gives: every run fails at its start.
class UnavailableDmo final : public IDmo {
 public:
  bool prepare(const DmoPcmType&) override { return false; }
  bool hasInPlace() const override { return false; }
  bool processInPlace(uint8_t*, size_t) override { return false; }
  bool processInput(const uint8_t*, size_t) override { return false; }
  bool processOutput(uint8_t*, size_t, size_t&, bool&) override { return false; }
};

}  // namespace

std::vector<DmoClass> listAudioEffectObjects() {
  ComScope com;
  std::vector<DmoClass> out;
  ComPtr<IEnumDMO> classes;
  if (FAILED(DMOEnum(DMOCATEGORY_AUDIO_EFFECT, DMO_ENUMF_INCLUDE_KEYED, 0, nullptr, 0, nullptr, classes.out())) || !classes)
    return out;
  for (;;) {
    CLSID clsid;
    WCHAR* name = nullptr;
    DWORD fetched = 0;
    if (classes->Next(1, &clsid, &name, &fetched) != S_OK || fetched != 1) break;
    out.push_back({name ? narrow(std::wstring(name)) : std::string(), clsid});
    if (name) CoTaskMemFree(name);
  }
  return out;
}

struct DmoInstances::Entry {
  CLSID clsid;
  std::unique_ptr<ComDmo> dmo;
};

DmoInstances::DmoInstances() = default;
DmoInstances::~DmoInstances() = default;

IDmo& DmoInstances::object(const CLSID& clsid) {
  static UnavailableDmo unavailable;
  const std::string key = classKey(clsid);
  if (PluginQuarantine::session().contains(key)) return unavailable;
  for (const auto& e : entries_)
    if (IsEqualCLSID(e->clsid, clsid)) return *e->dmo;
  // Creation runs the class's own code (its DLL's start-up and factory): under the guard too.
  ComPtr<IMediaObject> created;
  HRESULT hr = E_FAIL;
  auto create = [&] {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IMediaObject, created.outVoid());
  };
  if (guardedPluginCall(create) == PluginCallResult::Faulted) {
    PluginQuarantine::session().mark(key);
    return unavailable;
  }
  if (FAILED(hr) || !created) return unavailable;
  auto entry = std::make_unique<Entry>();
  entry->clsid = clsid;
  entry->dmo = std::make_unique<ComDmo>(created.get(), key);
  entries_.push_back(std::move(entry));
  return *entries_.back()->dmo;
}

DmoInstances::Properties DmoInstances::showProperties(HWND owner, const CLSID& clsid) {
  object(clsid);
  ComDmo* dmo = nullptr;
  for (const auto& e : entries_)
    if (IsEqualCLSID(e->clsid, clsid)) dmo = e->dmo.get();
  if (!dmo || dmo->faulted() || PluginQuarantine::session().contains(classKey(clsid))) return Properties::Unusable;
  const std::vector<CLSID> classes = dmo->propertyPages();
  if (classes.empty()) return Properties::NoPages;
  switch (runPropertyFrame(owner, dmo->object(), classes)) {
    case PropertyFrameEnd::Shown: return Properties::Shown;
    case PropertyFrameEnd::NoPages: return Properties::NoPages;
    case PropertyFrameEnd::Faulted: break;
  }
  dmo->markFaulted();
  return Properties::Unusable;
}

size_t DmoInstances::size() const { return entries_.size(); }

DmoInstances& editorDmoInstances() {
  static DmoInstances instances;
  return instances;
}

}  // namespace tv
