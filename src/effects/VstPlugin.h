// One instance of a VST 2 plug-in as returned by its entry point, driven through guarded calls: a
// call that faults marks the instance dead and its module unusable for the session
// (PluginQuarantine), and no further call reaches the plug-in.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "effects/VstAbi.h"

namespace tv {

// What the host answers a plug-in: version request → 2, current-id request → 1, anything else 0.
intptr_t vstHostCallback(VstEffectRecord* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

enum class VstCall { Done, Faulted, Unavailable };

class VstPlugin {
 public:
  // `record` as the entry point returned it (null or without the magic: an unusable instance);
  // `moduleKey` names the module in the quarantine list.
  VstPlugin(VstEffectRecord* record, std::string moduleKey);
  // Closes the instance (mains off, close) unless it faulted.
  ~VstPlugin();
  VstPlugin(const VstPlugin&) = delete;
  VstPlugin& operator=(const VstPlugin&) = delete;

  // A record with the magic that has not faulted.
  bool usable() const { return record_ && !faulted_; }
  bool faulted() const { return faulted_; }
  bool hasEditor() const { return record_ && (record_->flags & kVstHasEditor); }
  bool canReplace() const { return record_ && (record_->flags & kVstCanReplace) && record_->processReplacing; }
  int32_t inputs() const { return record_ ? std::max(record_->inputCount, 0) : 0; }
  int32_t outputs() const { return record_ ? std::max(record_->outputCount, 0) : 0; }
  int32_t parameterCount() const { return record_ ? std::max(record_->parameterCount, 0) : 0; }
  VstEffectRecord* record() const { return record_; }

  // Open, sample rate, block size and mains on, once before processing.
  VstCall start(float sampleRate, int32_t blockFrames);
  // Mains off and close (once; the destructor calls it too).
  void stop();
  // Program 0 then the effect's name (at most 259 characters; empty when it has none).
  std::string effectName();
  std::string parameterName(int32_t index);
  float parameter(int32_t index);
  VstCall setParameter(int32_t index, float value);
  VstCall process(float** inputs, float** outputs, int32_t frames);
  intptr_t dispatch(int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt, VstCall* result = nullptr);

 private:
  VstCall guarded(void (*fn)(void*), void* ctx);

  VstEffectRecord* record_;
  std::string key_;
  bool faulted_ = false;
  bool started_ = false;
  bool closed_ = false;
};

}  // namespace tv
