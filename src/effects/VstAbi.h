// The binary interface of VST 2 plug-ins as this host uses it, declared here from the interface's
// published description: the effect record a plug-in's entry point returns, the dispatcher and
// host-callback signatures and the few operation codes the host sends. Only the leading part of
// the record that the host reads is laid out; the plug-in owns the record and its remainder.
// The calls use the platform's C calling convention (cdecl on 32-bit Windows).
#pragma once
#include <cstdint>

namespace tv {

struct VstEffectRecord;

using VstDispatcher = intptr_t (*)(VstEffectRecord* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                   float opt);
using VstProcess = void (*)(VstEffectRecord* effect, float** inputs, float** outputs, int32_t frames);
using VstSetParameter = void (*)(VstEffectRecord* effect, int32_t index, float value);
using VstGetParameter = float (*)(VstEffectRecord* effect, int32_t index);
using VstHostCallback = intptr_t (*)(VstEffectRecord* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                     float opt);
// The exported entry point "main".
using VstMain = VstEffectRecord* (*)(VstHostCallback host);

struct VstEffectRecord {
  int32_t magic;
  VstDispatcher dispatcher;
  VstProcess accumulatingProcess;  // the interface's older mixing call; never used here
  VstSetParameter setParameter;
  VstGetParameter getParameter;
  int32_t programCount;
  int32_t parameterCount;
  int32_t inputCount;
  int32_t outputCount;
  int32_t flags;
  intptr_t reserved1;
  intptr_t reserved2;
  int32_t initialDelay;
  int32_t realQualities;
  int32_t offQualities;
  float ioRatio;
  void* object;
  void* user;
  int32_t uniqueId;
  int32_t version;
  VstProcess processReplacing;
};

// 'VstP', the value a valid record starts with.
constexpr int32_t kVstMagic = 0x56737450;

// Flags of the record.
constexpr int32_t kVstHasEditor = 1 << 0;
constexpr int32_t kVstCanReplace = 1 << 4;

// Dispatcher operations sent by the host.
enum VstOpcode : int32_t {
  kVstOpen = 0,
  kVstClose = 1,
  kVstSetProgram = 2,
  kVstGetParameterName = 8,
  kVstSetSampleRate = 10,
  kVstSetBlockSize = 11,
  kVstMainsChanged = 12,
  kVstEditorRect = 13,
  kVstEditorOpen = 14,
  kVstEditorClose = 15,
  kVstEditorIdle = 19,
  kVstGetEffectName = 45,
};

// Host-callback requests the host answers with something other than 0.
constexpr int32_t kVstHostVersionRequest = 1;   // answered 2
constexpr int32_t kVstHostCurrentIdRequest = 2;  // answered 1

// The largest block the host hands a plug-in (the copy loop's chunk).
constexpr int32_t kVstBlockFrames = 8192;

// Conversions between the internal integer scale and the plug-in's floats.
constexpr float kVstToFloat = 1.9074068e-6f;  // 32769 / 2^34
constexpr float kVstFromFloat = 524272.0f;

}  // namespace tv
