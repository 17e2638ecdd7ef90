#include "effects/VstPlugin.h"

#include <cstring>

#include "effects/PluginGuard.h"

namespace tv {

intptr_t vstHostCallback(VstEffectRecord*, int32_t opcode, int32_t, intptr_t, void*, float) {
  if (opcode == kVstHostVersionRequest) return 2;
  if (opcode == kVstHostCurrentIdRequest) return 1;
  return 0;
}

VstPlugin::VstPlugin(VstEffectRecord* record, std::string moduleKey)
    : record_(record && record->magic == kVstMagic && record->dispatcher ? record : nullptr), key_(std::move(moduleKey)) {
  if (PluginQuarantine::session().contains(key_)) faulted_ = true;
}

VstPlugin::~VstPlugin() { stop(); }

VstCall VstPlugin::guarded(void (*fn)(void*), void* ctx) {
  if (!usable()) return VstCall::Unavailable;
  if (guardedPluginCall(fn, ctx) == PluginCallResult::Done) return VstCall::Done;
  faulted_ = true;
  PluginQuarantine::session().mark(key_);
  return VstCall::Faulted;
}

intptr_t VstPlugin::dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt, VstCall* result) {
  struct Call {
    VstEffectRecord* e;
    int32_t op, index;
    intptr_t value;
    void* ptr;
    float opt;
    intptr_t answer;
  } call{record_, opcode, index, value, ptr, opt, 0};
  const VstCall r = guarded(
      [](void* c) {
        Call& k = *static_cast<Call*>(c);
        k.answer = k.e->dispatcher(k.e, k.op, k.index, k.value, k.ptr, k.opt);
      },
      &call);
  if (result) *result = r;
  return r == VstCall::Done ? call.answer : 0;
}

VstCall VstPlugin::start(float sampleRate, int32_t blockFrames) {
  VstCall r = VstCall::Done;
  const int32_t steps[][2] = {{kVstOpen, 0}, {kVstSetSampleRate, 0}, {kVstSetBlockSize, blockFrames}, {kVstMainsChanged, 1}};
  for (const auto& s : steps) {
    dispatch(s[0], 0, s[1], nullptr, s[0] == kVstSetSampleRate ? sampleRate : 0.0f, &r);
    if (r != VstCall::Done) return r;
  }
  started_ = true;
  return r;
}

void VstPlugin::stop() {
  if (closed_ || !usable()) return;
  closed_ = true;
  if (started_) dispatch(kVstMainsChanged, 0, 0, nullptr, 0.0f);
  dispatch(kVstClose, 0, 0, nullptr, 0.0f);
}

namespace {

// The plug-in writes at most a bounded name into a buffer this large; the last byte stays 0 so a
// plug-in that writes no terminator still gives a bounded string.
std::string askText(VstPlugin& p, int32_t opcode, int32_t index) {
  char buffer[260] = {};
  p.dispatch(opcode, index, 0, buffer, 0.0f);
  buffer[sizeof buffer - 1] = 0;
  return std::string(buffer, strnlen(buffer, sizeof buffer));
}

}  // namespace

std::string VstPlugin::effectName() {
  dispatch(kVstSetProgram, 0, 0, nullptr, 0.0f);
  return askText(*this, kVstGetEffectName, 0);
}

std::string VstPlugin::parameterName(int32_t index) { return askText(*this, kVstGetParameterName, index); }

float VstPlugin::parameter(int32_t index) {
  struct Call {
    VstEffectRecord* e;
    int32_t index;
    float value;
  } call{record_, index, 0.0f};
  if (!record_ || !record_->getParameter) return 0.0f;
  guarded([](void* c) {
    Call& k = *static_cast<Call*>(c);
    k.value = k.e->getParameter(k.e, k.index);
  }, &call);
  return call.value;
}

VstCall VstPlugin::setParameter(int32_t index, float value) {
  struct Call {
    VstEffectRecord* e;
    int32_t index;
    float value;
  } call{record_, index, value};
  if (!record_ || !record_->setParameter) return VstCall::Unavailable;
  return guarded([](void* c) {
    Call& k = *static_cast<Call*>(c);
    k.e->setParameter(k.e, k.index, k.value);
  }, &call);
}

VstCall VstPlugin::process(float** inputs, float** outputs, int32_t frames) {
  if (!canReplace()) return VstCall::Unavailable;
  struct Call {
    VstEffectRecord* e;
    float** in;
    float** out;
    int32_t frames;
  } call{record_, inputs, outputs, frames};
  return guarded([](void* c) {
    Call& k = *static_cast<Call*>(c);
    k.e->processReplacing(k.e, k.in, k.out, k.frames);
  }, &call);
}

}  // namespace tv
