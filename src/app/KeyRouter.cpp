/*
 * Turns key messages into actions for the frame; a key code carries the virtual key in its low 16
 * bits and modifier flags above them. onKeyDown tries the user shortcuts, then builtInDown, which
 * handles Shift, the winding keys, Space, F1 and F2 itself before falling back to the fixed table
 * in builtInCommand. onKeyRepeat and onKeyUp finish what a press began, through extendSelection,
 * extendedByKey and heldTransport.
 */
#include "app/KeyRouter.h"

#include "core/CommandIds.h"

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
  // The modifiers must match exactly: Ctrl+S saves, Ctrl+Shift+S zooms to the selection, and any
  // combination that includes Alt gives 0.
  switch (keyCode & kMods) {
    case 0:
      switch (vk) {
        case vkEscape: return IDM_STOP;
        case vkHome: return IDM_GO_START;
        case vkEnd: return IDM_GO_END;
        case vkDelete: return IDM_DELETE;
        case vkF5: return IDM_RECORD;
        case vkF9: return IDM_PLAY;
        case vkF10: return IDM_PLAY_NORMAL;
        case vkF11: return IDM_PLAY_SLOW;
        case vkF12: return IDM_PLAY_FAST;
        default: return 0;
      }
    case kKeyCtrl:
      switch (vk) {
        case 'A': return IDM_SELECT_ALL;
        case 'B': return IDM_BOOKMARK;
        case 'C': return IDM_COPY;
        case 'E': return IDM_TRIM_END;
        case 'G': return IDM_SELECT_TIME;
        case 'L': return IDM_LOAD_CD;
        case 'M': return IDM_TRIM_START;
        case 'N': return IDM_NEW;
        case 'O': return IDM_OPEN;
        case 'R': return IDM_ADD_REGION;
        case 'S': return IDM_SAVE;
        case 'T': return IDM_CROP;
        case 'V': return IDM_PASTE;
        case 'X': return IDM_CUT;
        case 'Z': return IDM_UNDO;
        case 'Y': return IDM_REDO;
        case vkAdd: return IDM_ZOOM_IN;
        case vkSubtract: return IDM_ZOOM_OUT;
        default: return 0;
      }
    case kKeyShift:
      switch (vk) {
        case vkHome: return IDM_GO_START;
        case vkEnd: return IDM_GO_END;
        case vkF9: return IDM_LOOP_PLAY;
        default: return 0;
      }
    case kKeyCtrl | kKeyShift:
      switch (vk) {
        case 'A': return IDM_COMMAND_BAR;
        case 'B': return IDM_BOOKMARK_LIST;
        case 'R': return IDM_REGION_LIST;
        case 'S': return IDM_ZOOM_SELECTION;
        case 'F': return IDM_ZOOM_ALL;
        case 'V': return IDM_ZOOM_VERTICAL;
        default: return 0;
      }
    default:
      return 0;
  }
}

bool KeyRouter::onKeyDown(uint32_t keyCode, const KeyContext& ctx, std::vector<KeyAction>& actions) {
  if (ctx.focusIsTextInput) return false;
  // A user shortcut overrides the built-in meaning of the same key code and queues every command
  // of its record in order. A record with no commands still swallows the key.
  if (const KeyRecord* r = findKeyRecord(shortcuts, keyCode)) {
    for (int32_t id : r->commands) actions.push_back({KeyActionKind::Command, id});
    return true;
  }
  return builtInDown(keyCode, ctx, actions);
}

bool KeyRouter::builtInDown(uint32_t keyCode, const KeyContext& ctx, std::vector<KeyAction>& actions) {
  const uint32_t vk = keyCode & 0xFFFF;
  const uint32_t mods = keyCode & kMods;
  // Shift is recognised by its virtual key whatever the modifier bits say. Without a document it
  // is passed on and no pivot is set.
  if (vk == vkShift) {
    if (!ctx.hasDocument) return false;
    extendSelection = true;
    actions.push_back({KeyActionKind::SetPivot});
    return true;
  }
  if (mods == 0 || mods == kKeyShift) {
    if (isRewindKey(vk) || isForwardKey(vk)) {
      // Shift+arrow marks a key selection only when extendSelection is set, that is, when Shift
      // went down with a document open.
      if (mods == kKeyShift && extendSelection) extendedByKey = true;
      heldTransport = isRewindKey(vk) ? 115 : 116;
      actions.push_back({KeyActionKind::PressTransport, heldTransport});
      return true;
    }
  }
  if (mods == 0) {
    if (vk == vkSpace) {
      // While the bookmark or region list is the active window, Space is not swallowed.
      if (ctx.listWindowActive) return false;
      actions.push_back({KeyActionKind::Space});
      return true;
    }
    if (vk == vkF1) { actions.push_back({KeyActionKind::Help}); return true; }
    if (vk == vkF2) { actions.push_back({KeyActionKind::Rename}); return true; }
  }
  // Shift+Home and Shift+End mark the move as a selection, then reach builtInCommand, which maps
  // them to IDM_GO_START and IDM_GO_END.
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
  // Only one winding key is tracked. Holding Left, pressing Right, then releasing Left releases
  // button 116 and clears it, so Right's own release then returns false. This check comes before
  // the text-input test, so a held button is released even after the focus has moved to an edit
  // field.
  if (isRewindKey(vk) || isForwardKey(vk)) {
    if (heldTransport) {
      actions.push_back({KeyActionKind::ReleaseTransport, heldTransport});
      heldTransport = 0;
      return true;
    }
    return false;
  }
  if (ctx.focusIsTextInput) return false;
  // The key is compared without modifier bits, so only a record whose code has none matches; its
  // release is then swallowed like its press.
  return findKeyRecord(shortcuts, vk) != nullptr;
}

}  // namespace tv
