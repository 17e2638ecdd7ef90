// The frame's keyboard filter as a state machine: user shortcuts first, then the built-in keys,
// with the Shift-selection state (`extendSelection`, `extendedByKey`) and the transport buttons that
// a held arrow or F7/F8 keeps pressed. The frame feeds it key messages and carries out the actions.
#pragma once
#include <cstdint>
#include <vector>

#include "app/KeysFile.h"

namespace tv {

enum class KeyActionKind {
  Command,           // send WM_COMMAND `value` to the frame
  PressTransport,    // press transport button `value` (115 rewind, 116 forward)
  ReleaseTransport,  // release it
  SetPivot,          // store the document's position as the selection pivot
  Space,             // resume, pause, or start-and-pause, after the player's state
  Help,
  Rename,            // rename the selected entry of the active bookmark or region list
};

struct KeyAction {
  KeyActionKind kind;
  int32_t value = 0;
};

struct KeyContext {
  bool hasDocument = false;
  bool listWindowActive = false;  // the bookmark or region list is the active window
  bool focusIsTextInput = false;  // an edit field has the focus: keys belong to it
};

class KeyRouter {
 public:
  std::vector<KeyRecord> shortcuts;

  // Each returns whether the key message is swallowed; `actions` receives what to do, in order.
  bool onKeyDown(uint32_t keyCode, const KeyContext& ctx, std::vector<KeyAction>& actions);
  bool onKeyRepeat(uint32_t keyCode, const KeyContext& ctx, std::vector<KeyAction>& actions);
  bool onKeyUp(uint32_t virtualKey, const KeyContext& ctx, std::vector<KeyAction>& actions);

  bool extendSelection = false;  // Shift is down (with a document)
  bool extendedByKey = false;    // the next position change by key selects from the pivot
  int32_t heldTransport = 0;     // 115 or 116 while a winding key is held

 private:
  bool builtInDown(uint32_t keyCode, const KeyContext& ctx, std::vector<KeyAction>& actions);
};

// The built-in command of a key code, 0 if it has none (the keys with their own handling — Space,
// the winding keys, Shift, F1, F2 — give 0 too).
int32_t builtInCommand(uint32_t keyCode);

}  // namespace tv
