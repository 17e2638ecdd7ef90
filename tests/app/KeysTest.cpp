#include <gtest/gtest.h>

#include <algorithm>

#include "app/CommandTable.h"
#include "app/KeyRouter.h"
#include "app/KeysFile.h"

using namespace tv;

TEST(KeysFile, RoundTripAndDamagedFiles) {
  std::vector<KeyRecord> in = {{makeKeyCode('S', false, true, false), {2007, 3006}}, {0x70, {}}};
  std::string bytes = serializeKeysDat(in);
  EXPECT_EQ(bytes.size(), 1u + 5 + 8 + 5);
  std::vector<KeyRecord> out;
  ASSERT_EQ(parseKeysDat(bytes, out), KeysFileStatus::Ok);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].keyCode, 0x20053u);
  EXPECT_EQ(out[0].commands, (std::vector<int32_t>{2007, 3006}));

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
  KeyRecord big{0x41, std::vector<int32_t>(300, 4001)};
  ASSERT_EQ(parseKeysDat(serializeKeysDat({big, {0x42, {3006}}}), out), KeysFileStatus::Ok);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].commands.size(), 255u);
  EXPECT_EQ(out[1].commands, (std::vector<int32_t>{3006}));
}

TEST(KeysFile, Names) {
  auto sys = [](uint32_t vk) { return vk == 'A' ? std::string("A") : std::string("Key"); };
  EXPECT_EQ(formatKeyName(makeKeyCode('A', false, true, true), sys), "Ctrl+Shift+A");
  EXPECT_EQ(formatKeyName(makeKeyCode('A', true, true, false), sys), "Ctrl+Alt+A");
  EXPECT_EQ(formatCommandList({4001, 4002, 3006}), "Amplifier->Normaliser->Stop");
  EXPECT_EQ(formatCommandList({4001, 9999}), "Amplifier->");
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
  EXPECT_EQ(commandsOf(acts), (std::vector<int32_t>{1004}));
  r.shortcuts = {{ctrlS, {2007, 3006}}};
  acts.clear();
  EXPECT_TRUE(r.onKeyDown(ctrlS, doc, acts));
  EXPECT_EQ(commandsOf(acts), (std::vector<int32_t>{2007, 3006}));

  const uint32_t ctrlZ = makeKeyCode('Z', false, true, false);
  acts.clear();
  EXPECT_TRUE(r.onKeyDown(ctrlZ, doc, acts));
  EXPECT_FALSE(r.onKeyRepeat(ctrlZ, doc, acts));
  EXPECT_EQ(commandsOf(acts), (std::vector<int32_t>{2001}));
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
  EXPECT_EQ(commandsOf(acts), (std::vector<int32_t>{3007}));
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
      {0x1B, 3006}, {0x2E, 2006}, {0x74, 3001}, {0x78, 3002}, {0x79, 3004}, {0x7A, 3003}, {0x7B, 3005},
      {makeKeyCode(0x78, false, false, true), 3011}, {makeKeyCode('Y', false, true, false), 2033},
      {makeKeyCode(0x6B, false, true, false), 5001}, {makeKeyCode(0x6D, false, true, false), 5002},
      {makeKeyCode('A', false, true, true), 9001}, {makeKeyCode('V', false, true, true), 5005},
      {makeKeyCode('G', false, true, false), 2027}, {makeKeyCode('L', false, true, false), 1011},
      {makeKeyCode('S', true, true, false), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(builtInCommand(c.code), c.id) << std::hex << c.code;
}

TEST(CommandTable, IdsAreUniqueAndGreyingFollowsTheRanges) {
  std::vector<int32_t> seen;
  for (const CommandEntry& e : commandTable()) {
    EXPECT_EQ(std::count(seen.begin(), seen.end(), e.id), 0) << e.id;
    seen.push_back(e.id);
  }
  EXPECT_STREQ(commandHelpText(1055), "Ouvrir le fichier récemment fermé.");
  EXPECT_STREQ(commandHelpText(1004), "Enregistre le fichier actuel.");
  EXPECT_EQ(commandHelpText(2033), nullptr);
  for (int32_t id : {1003, 1009, 2001, 2027, 2030, 3002, 3011, 4026, 5012, 7010}) EXPECT_TRUE(commandNeedsDocument(id)) << id;
  for (int32_t id : {1001, 1002, 1010, 2028, 2029, 3001, 4027, 5040, 7001, 9001}) EXPECT_FALSE(commandNeedsDocument(id)) << id;
  EXPECT_TRUE(toolbarButtonNeedsDocument(89, 8003));
  EXPECT_FALSE(toolbarButtonNeedsDocument(89, 2003));
  EXPECT_TRUE(toolbarButtonNeedsDocument(90, 2029));
}
