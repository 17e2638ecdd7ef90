// Calls into plug-in code (VST modules, DirectX media objects) go through guardedPluginCall, so
// that a plug-in that faults ends the run instead of the editor and its unsaved documents. A module
// that faulted once is listed as unusable for the rest of the session: its code may have left
// memory or its own state damaged, so it is not called again.
#pragma once
#include <set>
#include <string>

namespace tv {

enum class PluginCallResult { Done, Faulted };

// Runs fn(context) on this thread. On Windows, a processor fault raised inside the call (access
// violation, illegal or privileged instruction, integer division by zero, stack overflow, a
// floating-point trap) abandons the call: the stack is cut back to this function, the floating-point
// unit is reset and Faulted is returned. Objects with destructors living in frames between this call
// and the fault are not destroyed, so `fn` should be a thin trampoline into the plug-in. Elsewhere
// the call is made plainly.
PluginCallResult guardedPluginCall(void (*fn)(void* context), void* context);

// Convenience over a callable: the callable lives in the caller's frame, outside the cut.
template <class F>
PluginCallResult guardedPluginCall(F& call) {
  return guardedPluginCall([](void* c) { (*static_cast<F*>(c))(); }, &call);
}

// The modules of this session that faulted, by a key the host chooses (the VST module's path in
// lower case, the DirectX object's class identifier).
class PluginQuarantine {
 public:
  static PluginQuarantine& session();
  void mark(const std::string& key) { keys_.insert(key); }
  bool contains(const std::string& key) const { return keys_.count(key) != 0; }
  void clear() { keys_.clear(); }

 private:
  std::set<std::string> keys_;
};

}  // namespace tv
