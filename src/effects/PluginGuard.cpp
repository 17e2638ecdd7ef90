#include "effects/PluginGuard.h"

namespace tv {

PluginQuarantine& PluginQuarantine::session() {
  static PluginQuarantine q;
  return q;
}

}  // namespace tv
