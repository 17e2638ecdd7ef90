// Natively plug-ins are the tests' own fakes, linked into the test program: no guard.
#include "effects/PluginGuard.h"

namespace tv {

PluginCallResult guardedPluginCall(void (*fn)(void*), void* context) {
  fn(context);
  return PluginCallResult::Done;
}

}  // namespace tv
