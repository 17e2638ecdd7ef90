// COM initialised on the calling thread for as long as the scope lives (and released only if this
// scope was the one that initialised it), for the decoders that drive COM objects.
#pragma once
#include <windows.h>
#include <objbase.h>

namespace tv {

class ComScope {
 public:
  ComScope() : ok_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComScope() {
    if (ok_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  bool ok_;
};

}  // namespace tv
