#include "app/KeyRouter.h"

namespace tv {

namespace {

enum : uint32_t {
  vkReturn = 0x0D, vkShift = 0x10, vkEscape = 0x1B, vkSpace = 0x20, vkEnd = 0x23, vkHome = 0x24,
  vkLeft = 0x25, vkRight = 0x27, vkDelete = 0x2E, vkAdd = 0x6B, vkSubtract = 0x6D,
  vkF1 = 0x70, vkF2 = 0x71, vkF5 = 0x74, vkF7 = 0x76, vkF8 = 0x77, vkF9 = 0x78, vkF10 = 0x79,
  vkF11 = 0x7A, vkF12 = 0x7B,
};

constexpr uint32_t kMods = kKeyAlt | kKeyCtrl | kKeyShift;

bool isRewindKey(uint32_t vk) { return vk == vkLeft || vk == vkF7; }
bool isForwardKey(uint32_t vk) { return vk == vkRight || vk == vkF8; }

}  // namespace

int32_t builtInCommand(uint32_t keyCode) {
  const uint32_t vk = keyCode & 0xFFFF;
  switch (keyCode & kMods) {
    case 0:
      switch (vk) {
        case vkEscape: return 3006;
        case vkHome: return 3007;
        case vkEnd: return 3010;
        case vkDelete: return 2006;
        case vkF5: return 3001;
        case vkF9: return 3002;
        case vkF10: return 3004;
        case vkF11: return 3003;
        case vkF12: return 3005;
        default: return 0;
      }
    case kKeyCtrl:
      switch (vk) {
        case 'A': return 2007;
        case 'B': return 8001;
        case 'C': return 2003;
        case 'E': return 2012;
        case 'G': return 2027;
        case 'L': return 1011;
        case 'M': return 2011;
        case 'N': return 1001;
        case 'O': return 1002;
        case 'R': return 8004;
        case 'S': return 1004;
        case 'T': return 2010;
        case 'V': return 2004;
        case 'X': return 2002;
        case 'Z': return 2001;
        case 'Y': return 2033;
        case vkAdd: return 5001;
        case vkSubtract: return 5002;
        default: return 0;
      }
    case kKeyShift:
      switch (vk) {
        case vkHome: return 3007;
        case vkEnd: return 3010;
        case vkF9: return 3011;
        default: return 0;
      }
    case kKeyCtrl | kKeyShift:
      switch (vk) {
        case 'A': return 9001;
        case 'B': return 8003;
        case 'R': return 8000;
        case 'S': return 5003;
        case 'F': return 5004;
        case 'V': return 5005;
        default: return 0;
      }
    default:
      return 0;
  }
}

bool KeyRouter::onKeyDown(uint32_t keyCode, const KeyContext& ctx, std::vector<KeyAction>& actions) {
  if (ctx.focusIsTextInput) return false;
  if (const KeyRecord* r = findKeyRecord(shortcuts, keyCode)) {
    for (int32_t id : r->commands) actions.push_back({KeyActionKind::Command, id});
    return true;
  }
  return builtInDown(keyCode, ctx, actions);
}

bool KeyRouter::builtInDown(uint32_t keyCode, const KeyContext& ctx, std::vector<KeyAction>& actions) {
  const uint32_t vk = keyCode & 0xFFFF;
  const uint32_t mods = keyCode & kMods;
  if (vk == vkShift) {
    if (!ctx.hasDocument) return false;
    extendSelection = true;
    actions.push_back({KeyActionKind::SetPivot});
    return true;
  }
  if (mods == 0 || mods == kKeyShift) {
    if (isRewindKey(vk) || isForwardKey(vk)) {
      if (mods == kKeyShift && extendSelection) extendedByKey = true;
      heldTransport = isRewindKey(vk) ? 115 : 116;
      actions.push_back({KeyActionKind::PressTransport, heldTransport});
      return true;
    }
  }
  if (mods == 0) {
    if (vk == vkSpace) {
      if (ctx.listWindowActive) return false;
      actions.push_back({KeyActionKind::Space});
      return true;
    }
    if (vk == vkF1) { actions.push_back({KeyActionKind::Help}); return true; }
    if (vk == vkF2) { actions.push_back({KeyActionKind::Rename}); return true; }
  }
  if (mods == kKeyShift && (vk == vkHome || vk == vkEnd)) extendedByKey = true;
  const int32_t id = builtInCommand(keyCode);
  if (!id) return false;
  actions.push_back({KeyActionKind::Command, id});
  return true;
}

bool KeyRouter::onKeyRepeat(uint32_t keyCode, const KeyContext& ctx, std::vector<KeyAction>& actions) {
  if (ctx.focusIsTextInput) return false;
  const uint32_t vk = keyCode & 0xFFFF;
  const uint32_t mods = keyCode & kMods;
  // The held button keeps winding by itself; every other repeat is left alone, so that commands
  // (Ctrl+Z…) run once per press.
  return (mods == 0 || mods == kKeyShift) && (isRewindKey(vk) || isForwardKey(vk));
}

bool KeyRouter::onKeyUp(uint32_t vk, const KeyContext& ctx, std::vector<KeyAction>& actions) {
  if (vk == vkShift) {
    extendSelection = false;
    extendedByKey = false;
    return false;
  }
  if (vk == vkHome || vk == vkEnd) extendedByKey = false;
  if (isRewindKey(vk) || isForwardKey(vk)) {
    if (heldTransport) {
      actions.push_back({KeyActionKind::ReleaseTransport, heldTransport});
      heldTransport = 0;
      return true;
    }
    return false;
  }
  if (ctx.focusIsTextInput) return false;
  return findKeyRecord(shortcuts, vk) != nullptr;
}

}  // namespace tv
