#include <gtest/gtest.h>

#include <algorithm>

#include "app/CommandTable.h"
#include "app/KeyRouter.h"
#include "app/KeysFile.h"

using namespace tv;

namespace {
constexpr int32_t kUnknownCommand = 9999;  // no command has this number: the macro table skips it
}  // namespace

TEST(KeysFile, RoundTripAndDamagedFiles) {
  std::vector<KeyRecord> in = {{makeKeyCode('S', false, true, false), {IDM_SELECT_ALL, IDM_STOP}}, {0x70, {}}};
  std::string bytes = serializeKeysDat(in);
  EXPECT_EQ(bytes.size(), 1u + 5 + 8 + 5);
  std::vector<KeyRecord> out;
  ASSERT_EQ(parseKeysDat(bytes, out), KeysFileStatus::Ok);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].keyCode, 0x20053u);
  EXPECT_EQ(out[0].commands, (std::vector<int32_t>{IDM_SELECT_ALL, IDM_STOP}));

  // A record cut short ends the list; a bad version loads nothing.
  ASSERT_EQ(parseKeysDat(bytes.substr(0, bytes.size() - 1), out), KeysFileStatus::Ok);
  EXPECT_EQ(out.size(), 1u);
  ASSERT_EQ(parseKeysDat(bytes.substr(0, 10), out), KeysFileStatus::Ok);
  EXPECT_TRUE(out.empty());
  std::string bad = bytes;
  bad[0] = 1;
  EXPECT_EQ(parseKeysDat(bad, out), KeysFileStatus::BadVersion);
  EXPECT_TRUE(out.empty());

  // 300 commands would wrap the one-byte count: the record keeps 255.
  KeyRecord big{0x41, std::vector<int32_t>(300, IDM_AMPLIFY)};
  ASSERT_EQ(parseKeysDat(serializeKeysDat({big, {0x42, {IDM_STOP}}}), out), KeysFileStatus::Ok);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].commands.size(), 255u);
  EXPECT_EQ(out[1].commands, (std::vector<int32_t>{IDM_STOP}));
}

TEST(KeysFile, Names) {
  auto sys = [](uint32_t vk) { return vk == 'A' ? std::string("A") : std::string("Key"); };
  EXPECT_EQ(formatKeyName(makeKeyCode('A', false, true, true), sys), "Ctrl+Shift+A");
  EXPECT_EQ(formatKeyName(makeKeyCode('A', true, true, false), sys), "Ctrl+Alt+A");
  EXPECT_EQ(formatCommandList({IDM_AMPLIFY, IDM_NORMALIZE, IDM_STOP}), "Amplifier->Normaliser->Stop");
  EXPECT_EQ(formatCommandList({IDM_AMPLIFY, kUnknownCommand}), "Amplifier->");
  EXPECT_EQ(macroCommands().size(), 29u);
  EXPECT_TRUE(isCaptureIgnoredKey(0x10));
  EXPECT_FALSE(isCaptureIgnoredKey('A'));
}

namespace {
std::vector<int32_t> commandsOf(const std::vector<KeyAction>& actions) {
  std::vector<int32_t> ids;
  for (const KeyAction& a : actions)
    if (a.kind == KeyActionKind::Command) ids.push_back(a.value);
  return ids;
}
}  // namespace

TEST(KeyRouter, ShortcutsComeFirstAndRepeatsDoNotRepeatCommands) {
  KeyRouter r;
  KeyContext doc{true};
  const uint32_t ctrlS = makeKeyCode('S', false, true, false);
  std::vector<KeyAction> acts;
  EXPECT_TRUE(r.onKeyDown(ctrlS, doc, acts));
  EXPECT_EQ(commandsOf(acts), (std::vector<int32_t>{IDM_SAVE}));
  r.shortcuts = {{ctrlS, {IDM_SELECT_ALL, IDM_STOP}}};
  acts.clear();
  EXPECT_TRUE(r.onKeyDown(ctrlS, doc, acts));
  EXPECT_EQ(commandsOf(acts), (std::vector<int32_t>{IDM_SELECT_ALL, IDM_STOP}));

  const uint32_t ctrlZ = makeKeyCode('Z', false, true, false);
  acts.clear();
  EXPECT_TRUE(r.onKeyDown(ctrlZ, doc, acts));
  EXPECT_FALSE(r.onKeyRepeat(ctrlZ, doc, acts));
  EXPECT_EQ(commandsOf(acts), (std::vector<int32_t>{IDM_UNDO}));
  EXPECT_TRUE(r.onKeyRepeat(0x77, doc, acts));  // held F8 keeps winding, swallowed

  // An edit field keeps its keys.
  acts.clear();
  EXPECT_FALSE(r.onKeyDown(0x2E, KeyContext{true, false, true}, acts));
  EXPECT_TRUE(acts.empty());
  // Unknown keys reach the focused window.
  EXPECT_FALSE(r.onKeyDown('Q', doc, acts));
}

TEST(KeyRouter, ShiftSelectionAndWinding) {
  KeyRouter r;
  KeyContext doc{true};
  std::vector<KeyAction> acts;
  EXPECT_TRUE(r.onKeyDown(makeKeyCode(0x10, false, false, true), doc, acts));
  ASSERT_EQ(acts.size(), 1u);
  EXPECT_EQ(acts[0].kind, KeyActionKind::SetPivot);
  EXPECT_TRUE(r.extendSelection);
  acts.clear();
  EXPECT_TRUE(r.onKeyDown(makeKeyCode(0x24, false, false, true), doc, acts));  // Shift+Home
  EXPECT_TRUE(r.extendedByKey);
  EXPECT_EQ(commandsOf(acts), (std::vector<int32_t>{IDM_GO_START}));
  r.onKeyUp(0x24, doc, acts);
  EXPECT_FALSE(r.extendedByKey);
  r.onKeyUp(0x10, doc, acts);
  EXPECT_FALSE(r.extendSelection);
  acts.clear();
  EXPECT_TRUE(r.onKeyDown(0x23, doc, acts));  // End alone only moves
  EXPECT_FALSE(r.extendedByKey);

  acts.clear();
  EXPECT_TRUE(r.onKeyDown(0x27, doc, acts));  // Right presses forward
  ASSERT_EQ(acts.size(), 1u);
  EXPECT_EQ(acts[0].kind, KeyActionKind::PressTransport);
  EXPECT_EQ(acts[0].value, 116);
  acts.clear();
  EXPECT_TRUE(r.onKeyUp(0x27, doc, acts));
  ASSERT_EQ(acts.size(), 1u);
  EXPECT_EQ(acts[0].kind, KeyActionKind::ReleaseTransport);
  // Space is left to the lists when one is active.
  acts.clear();
  EXPECT_FALSE(r.onKeyDown(0x20, KeyContext{true, true, false}, acts));
}

TEST(KeyRouter, BuiltInTable) {
  struct { uint32_t code; int32_t id; } cases[] = {
      {0x1B, IDM_STOP}, {0x2E, IDM_DELETE}, {0x74, IDM_RECORD}, {0x78, IDM_PLAY}, {0x79, IDM_PLAY_NORMAL}, {0x7A, IDM_PLAY_SLOW}, {0x7B, IDM_PLAY_FAST},
      {makeKeyCode(0x78, false, false, true), IDM_LOOP_PLAY}, {makeKeyCode('Y', false, true, false), IDM_REDO},
      {makeKeyCode(0x6B, false, true, false), IDM_ZOOM_IN}, {makeKeyCode(0x6D, false, true, false), IDM_ZOOM_OUT},
      {makeKeyCode('A', false, true, true), IDM_COMMAND_BAR}, {makeKeyCode('V', false, true, true), IDM_ZOOM_VERTICAL},
      {makeKeyCode('G', false, true, false), IDM_SELECT_TIME}, {makeKeyCode('L', false, true, false), IDM_LOAD_CD},
      {makeKeyCode('S', true, true, false), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(builtInCommand(c.code), c.id) << std::hex << c.code;
}

