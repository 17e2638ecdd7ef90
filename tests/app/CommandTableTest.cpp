// The command table: its rows, ranges and greying rules, and how the toolbars and keys refer to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>

#include "app/CommandTable.h"
#include "app/KeyRouter.h"
#include "app/KeysFile.h"

using namespace tv;

namespace {

bool namesARowOrRange(int32_t id) {
  if (findCommand(id)) return true;
  for (const CommandRange& r : commandRanges())
    if (id >= r.first && id <= r.last) return true;
  return false;
}

// A menu key text ("Ctrl+Shift+B", "F5", "Shift+Début", "Echap") as the router's key code; 0 when
// a word is not understood.
uint32_t parseKeyText(const std::string& text) {
  static const std::map<std::string, uint32_t> named = {
      {"Echap", 0x1B}, {"Début", 0x24}, {"Fin", 0x23}, {"Plus", 0x6B}, {"Moins", 0x6D},
  };
  bool alt = false, ctrl = false, shift = false;
  std::stringstream in(text);
  std::string word, key;
  while (std::getline(in, word, '+')) {
    if (word == "Ctrl") ctrl = true;
    else if (word == "Shift") shift = true;
    else if (word == "Alt") alt = true;
    else key = word;
  }
  uint32_t vk = 0;
  if (auto it = named.find(key); it != named.end()) vk = it->second;
  else if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z') vk = static_cast<uint32_t>(key[0]);
  else if (key.size() >= 2 && key[0] == 'F') vk = 0x6F + static_cast<uint32_t>(std::stoi(key.substr(1)));
  return vk ? makeKeyCode(vk, alt, ctrl, shift) : 0;
}

}  // namespace

TEST(CommandTable, IdsAreUniqueAndGreyingFollowsTheRanges) {
  std::vector<int32_t> seen;
  for (const CommandEntry& e : commandTable()) {
    EXPECT_EQ(std::count(seen.begin(), seen.end(), e.id), 0) << e.id;
    seen.push_back(e.id);
  }
  EXPECT_STREQ(commandHelpText(IDM_RECENT_FIRST + 5), "Ouvrir le fichier récemment fermé.");
  EXPECT_STREQ(commandHelpText(IDM_SAVE), "Enregistre le fichier actuel.");
  EXPECT_EQ(commandHelpText(IDM_REDO), nullptr);
  for (int32_t id : {IDM_CLOSE, IDM_SEND, IDM_UNDO, IDM_SELECT_TIME, IDM_MARK_FIRST, IDM_PLAY, IDM_LOOP_PLAY, IDM_DISTORTION, IDM_STEREO_PAN, IDM_TAKE_NOISE_SAMPLE, IDM_ARRANGE_ICONS, IDM_MANUAL_CLICK_REPAIR}) EXPECT_TRUE(commandNeedsDocument(id)) << id;
  for (int32_t id : {IDM_NEW, IDM_OPEN, IDM_OPTIONS, IDM_SAVE_SELECTION, IDM_SPLIT_AT_CURSOR, IDM_RECORD, IDM_TAKE_NOISE_SAMPLE + 1, IDM_CLOSE_ALL, IDM_SPECTRUM, IDM_COMMAND_BAR}) EXPECT_FALSE(commandNeedsDocument(id)) << id;
  EXPECT_TRUE(toolbarButtonNeedsDocument(IDC_MAIN_TOOLBAR, IDM_BOOKMARK_LIST));
  EXPECT_FALSE(toolbarButtonNeedsDocument(IDC_MAIN_TOOLBAR, IDM_COPY));
  EXPECT_TRUE(toolbarButtonNeedsDocument(IDC_EFFECTS_TOOLBAR, IDM_SPLIT_AT_CURSOR));
}

// Each rule against the states that tell it apart from the others.
TEST(CommandTable, RulesReadTheirOwnPartOfTheState) {
  CommandState none;
  CommandState doc;
  doc.hasDocument = true;
  CommandState everything{true, true, true, true, true, true};
  CommandState clipboardsWithoutDocument;
  clipboardsWithoutDocument.canPaste = clipboardsWithoutDocument.canPasteSystem = clipboardsWithoutDocument.hasNoiseSample = true;
  struct Case {
    EnabledWhen rule;
    bool none, doc, everything, clipboardsWithoutDocument;
  } cases[] = {
      {EnabledWhen::Always, true, true, true, true},
      {EnabledWhen::NeedsDocument, false, true, true, false},
      {EnabledWhen::CanUndo, false, false, true, false},
      {EnabledWhen::CanRedo, false, false, true, false},
      {EnabledWhen::CanPaste, false, false, true, false},
      {EnabledWhen::CanPasteSystem, false, false, true, false},
      {EnabledWhen::HasNoiseSample, false, false, true, false},
  };
  for (const Case& c : cases) {
    const int rule = static_cast<int>(c.rule);
    EXPECT_EQ(isEnabled(c.rule, none), c.none) << rule;
    EXPECT_EQ(isEnabled(c.rule, doc), c.doc) << rule;
    EXPECT_EQ(isEnabled(c.rule, everything), c.everything) << rule;
    EXPECT_EQ(isEnabled(c.rule, clipboardsWithoutDocument), c.clipboardsWithoutDocument) << rule;
  }
  // Each state flag opens exactly the rule that reads it.
  struct Flag { bool CommandState::*flag; EnabledWhen rule; } flags[] = {
      {&CommandState::canUndo, EnabledWhen::CanUndo}, {&CommandState::canRedo, EnabledWhen::CanRedo},
      {&CommandState::canPaste, EnabledWhen::CanPaste}, {&CommandState::canPasteSystem, EnabledWhen::CanPasteSystem},
      {&CommandState::hasNoiseSample, EnabledWhen::HasNoiseSample},
  };
  for (const Flag& f : flags) {
    CommandState s = doc;
    s.*f.flag = true;
    for (const Flag& g : flags) EXPECT_EQ(isEnabled(g.rule, s), g.rule == f.rule) << static_cast<int>(f.rule) << " " << static_cast<int>(g.rule);
  }
}

// The greying of every row, written out by rule: a row moved to another rule by mistake, or a row
// added without being placed here, fails.
TEST(CommandTable, EveryRowHasItsRule) {
  const std::map<EnabledWhen, std::vector<int32_t>> expected = {
      {EnabledWhen::NeedsDocument,
       {IDM_CLOSE, IDM_SAVE, IDM_SAVE_AS, IDM_SEND, IDM_CONVERT_RATE, IDM_MONO, IDM_STEREO,
        IDM_CUT, IDM_COPY, IDM_COPY_TO_NEW, IDM_DELETE, IDM_SELECT_ALL, IDM_SELECT_FROM_START, IDM_SELECT_TO_END,
        IDM_SELECT_TIME, IDM_MARK_FIRST, IDM_MARK_SECOND, IDM_MARK_RECALL, IDM_MIX_FILE, IDM_REPEAT, IDM_CROP,
        IDM_TRIM_START, IDM_TRIM_END, IDM_AUTO_TRIM, IDM_SILENCE_SELECTION, IDM_INSERT_SILENCE_START,
        IDM_INSERT_SILENCE_CURSOR, IDM_INSERT_SILENCE_END, IDM_INSERT_FILE_START, IDM_INSERT_FILE_CURSOR,
        IDM_INSERT_FILE_END, IDM_PLAY, IDM_PLAY_NORMAL, IDM_PLAY_SLOW, IDM_PLAY_FAST, IDM_LOOP_PLAY, IDM_STOP,
        IDM_GO_START, IDM_REWIND, IDM_FORWARD, IDM_GO_END, IDM_AUTO_CLICK_REPAIR, IDM_MANUAL_CLICK_REPAIR,
        IDM_ZOOM_IN, IDM_ZOOM_OUT, IDM_ZOOM_SELECTION, IDM_ZOOM_ALL, IDM_ZOOM_VERTICAL, IDM_WAVE_PLUS_MINUS,
        IDM_WAVE_LEFT_RIGHT, IDM_CASCADE, IDM_TILE_HORIZONTAL, IDM_TILE_VERTICAL, IDM_ARRANGE_ICONS}},
      {EnabledWhen::CanUndo, {IDM_UNDO}},
      {EnabledWhen::CanRedo, {IDM_REDO}},
      {EnabledWhen::CanPaste, {IDM_PASTE, IDM_PASTE_MIX}},
      {EnabledWhen::CanPasteSystem, {IDM_PASTE_SYSTEM, IDM_PASTE_MIX_SYSTEM}},
      {EnabledWhen::HasNoiseSample, {IDM_NOISE_SAMPLE}},
      {EnabledWhen::Always,
       {IDM_NEW, IDM_OPEN, IDM_LOAD_CD, IDM_BURN_AUDIO_CD, IDM_BURN_DATA_CD, IDM_OPEN_PROJECT, IDM_CLOSE_PROJECT, IDM_SAVE_PROJECT, IDM_SAVE_PROJECT_AS,
        IDM_EDIT_TAGS, IDM_OPTIONS, IDM_EXIT, IDM_AUTO_SPLIT, IDM_SPLIT_AT_CURSOR, IDM_SAVE_SELECTION, IDM_RECORD,
        IDM_SPECTRUM, IDM_SPECTROGRAM, IDM_TONE_GENERATOR, IDM_TEXT_TO_SPEECH, IDM_BATCH, IDM_BOOKMARK,
        IDM_BOOKMARK_LIST, IDM_ADD_REGION, IDM_REGION_LIST, IDM_JOIN_REGIONS, IDM_COMMAND_BAR, IDM_BAR_LEFT,
        IDM_BAR_RIGHT, IDM_MAIN_TOOLBAR, IDM_EFFECTS_TOOLBAR, IDM_WAVE_DUAL_LANES, IDM_CLOSE_ALL, IDM_HELP_CONTENTS,
        IDM_ABOUT, IDM_ABOUT_HELP, IDM_HELP_BUTTON}},
  };
  std::map<int32_t, EnabledWhen> ruleOf;
  for (const auto& [rule, ids] : expected)
    for (int32_t id : ids) {
      EXPECT_TRUE(ruleOf.emplace(id, rule).second) << id << " listed twice";
      const CommandEntry* e = findCommand(id);
      ASSERT_NE(e, nullptr) << id;
      EXPECT_EQ(e->enabledWhen, rule) << id;
    }
  for (const CommandEntry& e : commandTable()) EXPECT_TRUE(ruleOf.count(e.id)) << e.id << " has no expected rule";
}

// Ranges: the help of the items they stand for, the effect commands greyed up to the last effect,
// and no range hiding a row or another range.
TEST(CommandTable, RangesStandForTheirItems) {
  struct { int32_t id; const char* help; bool needsDocument; } cases[] = {
      {IDM_RECENT_FIRST, "Ouvrir le fichier récemment fermé.", false},
      {IDM_RECENT_LAST, "Ouvrir le fichier récemment fermé.", false},
      {IDM_WINDOW_FIRST + 3, "Active la fenêtre sélectionnée.", false},
      {IDM_WINDOW_LAST, "Active la fenêtre sélectionnée.", false},
      {IDC_DOC_ENTRY_FIRST, nullptr, false},
      {IDM_EFFECT_FIRST, nullptr, true},
      {IDM_ECHO, nullptr, true},
      {IDM_EFFECT_LAST, nullptr, false},
      {IDM_RECENT_SEPARATOR, nullptr, false},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(commandHelpText(c.id), c.help) << c.id;
    EXPECT_EQ(commandNeedsDocument(c.id), c.needsDocument) << c.id;
  }
  EXPECT_EQ(commandEnabledWhen(IDM_NOISE_SAMPLE), EnabledWhen::HasNoiseSample) << "its row wins over the effect range";
  const auto& ranges = commandRanges();
  for (size_t i = 0; i < ranges.size(); ++i) {
    EXPECT_LE(ranges[i].first, ranges[i].last) << i;
    for (size_t j = i + 1; j < ranges.size(); ++j)
      EXPECT_TRUE(ranges[i].last < ranges[j].first || ranges[j].last < ranges[i].first) << i << " overlaps " << j;
  }
  for (const CommandEntry& e : commandTable())
    for (const CommandRange& r : ranges)
      if (e.id >= r.first && e.id <= r.last) {
        EXPECT_EQ(e.id, IDM_NOISE_SAMPLE) << e.id << " inside a range";
      }
}

TEST(CommandTable, MenuTextCarriesTheKeyAfterATab) {
  struct { int32_t id; const char* text; } cases[] = {
      {IDM_UNDO, "Annuler \tCtrl+Z"}, {IDM_NEW, "Nouveau Dossier...\tCtrl+N"}, {IDM_CLOSE, "Fermer le Dossier"},
      {IDM_STOP, "Stop\tEchap"}, {IDM_BOOKMARK_LIST, "Ouvrir la Liste de Signets\tCtrl+Shift+B"},
  };
  for (const auto& c : cases) EXPECT_EQ(menuItemText(*findCommand(c.id)), c.text) << c.id;
  for (const CommandEntry& e : commandTable())
    if (e.menuText) {
      EXPECT_EQ(std::string(e.menuText).find('\t'), std::string::npos) << e.id << ": the key belongs in keyText";
    }
}

TEST(CommandTable, ToolbarButtonsAndKeysNameRows) {
  for (const auto* list : {&mainToolbarButtons(), &effectsToolbarButtons()})
    for (const ToolButton& b : *list)
      if (b.command) {
        EXPECT_TRUE(namesARowOrRange(b.command)) << b.command << " " << b.tip;
      }
  for (uint32_t vk = 0; vk < 0x100; ++vk)
    for (uint32_t mods = 0; mods < 8; ++mods) {
      const uint32_t code = makeKeyCode(vk, mods & 1, mods & 2, mods & 4);
      if (const int32_t id = builtInCommand(code)) {
        EXPECT_NE(findCommand(id), nullptr) << std::hex << code << " → " << std::dec << id;
      }
    }
}

// The key a menu item shows does what the item does; a few keys shown in the menu have handling of
// their own (winding buttons, help, Shift extending the selection to the start or the end).
TEST(CommandTable, KeyTextOfEveryRowReachesItsCommand) {
  const std::map<int32_t, KeyAction> ownHandling = {
      {IDM_REWIND, {KeyActionKind::PressTransport, IDC_TRANSPORT_REWIND}},
      {IDM_FORWARD, {KeyActionKind::PressTransport, IDC_TRANSPORT_FORWARD}},
      {IDM_HELP_CONTENTS, {KeyActionKind::Help, 0}},
      {IDM_SELECT_FROM_START, {KeyActionKind::Command, IDM_GO_START}},
      {IDM_SELECT_TO_END, {KeyActionKind::Command, IDM_GO_END}},
  };
  for (const CommandEntry& e : commandTable()) {
    if (!e.keyText) continue;
    const uint32_t code = parseKeyText(e.keyText);
    ASSERT_NE(code, 0u) << e.keyText;
    KeyRouter router;
    std::vector<KeyAction> actions;
    EXPECT_TRUE(router.onKeyDown(code, KeyContext{true, false, false}, actions)) << e.keyText;
    ASSERT_EQ(actions.size(), 1u) << e.keyText;
    const auto own = ownHandling.find(e.id);
    const KeyAction expected = own != ownHandling.end() ? own->second : KeyAction{KeyActionKind::Command, e.id};
    EXPECT_EQ(actions[0].kind, expected.kind) << e.keyText;
    EXPECT_EQ(actions[0].value, expected.value) << e.keyText;
  }
}

// The command bar's tool entries carry the commands they are named after (as the menus do).
TEST(CommandTable, CommandBarToolsStandForTheirCommands) {
  const struct {
    int32_t control, command;
  } cases[] = {
      {IDC_BAR_TOOL_FIRST, IDM_BOOKMARK_LIST},      // "Liste de Signets"
      {IDC_BAR_TOOL_FIRST + 1, IDM_REGION_LIST},    // "Liste des Zones"
      {IDC_BAR_TOOL_FIRST + 2, IDM_SPECTRUM},       // "Analyse de Fréquence"
      {IDC_BAR_TOOL_LAST, IDM_BATCH},               // "Convertisseur de Lot"
      {IDC_BAR_TOOL_FIRST - 1, 0},
      {IDC_BAR_TOOL_LAST + 1, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(barToolCommand(c.control), c.command) << c.control;
}
