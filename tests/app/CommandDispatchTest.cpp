#include <gtest/gtest.h>

#include "app/CommandDispatch.h"

#include <string>
#include <utility>
#include <vector>

#include "app/CommandTable.h"
#include "app/UnavailableCommands.h"
#include "core/CommandIds.h"

using namespace tv;

TEST(CommandDispatch, RunsTheHandlerOfAnIdOrItsRangeWithTheId) {
  CommandDispatch d;
  std::vector<std::pair<char, int32_t>> ran;
  ASSERT_TRUE(d.add(5, [&](int32_t id) { ran.push_back({'a', id}); }));
  ASSERT_TRUE(d.addRange(10, 20, [&](int32_t id) { ran.push_back({'r', id}); }));
  ASSERT_TRUE(d.add(21, [&](int32_t id) { ran.push_back({'b', id}); }));
  struct { int32_t id; bool handled; } cases[] = {{5, true}, {10, true}, {15, true}, {20, true}, {21, true}, {9, false}, {4, false}, {22, false}};
  for (const auto& c : cases)
    EXPECT_EQ(d.run(c.id), c.handled ? DispatchResult::Handled : DispatchResult::NotACommand) << c.id;
  EXPECT_EQ(ran, (std::vector<std::pair<char, int32_t>>{{'a', 5}, {'r', 10}, {'r', 15}, {'r', 20}, {'b', 21}}));
}

// A command has one handler: a second registration over an id already taken is refused and the
// first handler stays.
TEST(CommandDispatch, RefusesASecondHandlerForAnId) {
  CommandDispatch d;
  int first = 0, second = 0;
  ASSERT_TRUE(d.add(5, [&](int32_t) { ++first; }));
  ASSERT_TRUE(d.addRange(10, 20, [&](int32_t) { ++first; }));
  struct { int32_t first, last; } refused[] = {{5, 5}, {12, 12}, {20, 30}, {1, 10}, {3, 8}, {0, 100}, {9, 8}};
  for (const auto& r : refused) {
    const bool added = r.first == r.last ? d.add(r.first, [&](int32_t) { ++second; })
                                         : d.addRange(r.first, r.last, [&](int32_t) { ++second; });
    EXPECT_FALSE(added) << r.first << "-" << r.last;
  }
  EXPECT_TRUE(d.addRange(21, 30, [&](int32_t) { ++second; }));
  for (int32_t id : {5, 12, 20}) d.run(id);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(second, 0);
}

// An id without a handler that names a command is never silently inert: the dispatch gives the
// notice with the message of its feature. A handler registered for the id (the feature built)
// wins over the table, and ids that name no command (controls' notifications) give no notice.
TEST(CommandDispatch, FallsBackToTheUnavailableNoticeOnlyForCommandsWithoutHandler) {
  CommandDispatch d;
  std::vector<std::pair<int32_t, std::string>> notices;
  d.setUnavailableNotice([&](int32_t id, const std::string& m) { notices.push_back({id, m}); });
  int tagsRan = 0;
  ASSERT_TRUE(d.add(IDM_EDIT_TAGS, [&](int32_t) { ++tagsRan; }));
  struct { int32_t id; DispatchResult result; } cases[] = {
      {IDM_EDIT_TAGS, DispatchResult::Handled},          // built: its handler, no notice
      {IDM_SEND, DispatchResult::Unavailable},           // built, but no handler registered here
      {IDM_TONE_GENERATOR, DispatchResult::Unavailable}, // likewise: its menu text names it
      {IDM_AUTO_SPLIT, DispatchResult::Unavailable},     // a menu command with no row of its own
      {IDC_TRANSPORT_PLAY, DispatchResult::NotACommand}, // a control, not a command
      {12345, DispatchResult::NotACommand},
  };
  for (const auto& c : cases) EXPECT_EQ(d.run(c.id), c.result) << c.id;
  EXPECT_EQ(tagsRan, 1);
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(notices[0], std::make_pair(int32_t{IDM_SEND}, unavailableMessage(IDM_SEND)));
  EXPECT_EQ(notices[1].first, IDM_TONE_GENERATOR);
  EXPECT_EQ(notices[2].first, IDM_AUTO_SPLIT);
  for (const auto& n : notices) EXPECT_FALSE(n.second.empty()) << n.first;
}

// Each feature that this version does not carry is named in its own words, in French.
TEST(UnavailableCommands, NameTheFeatureOfEachCommand) {
  struct { int32_t id; const char* message; } cases[] = {
      // Built since: without their handler (this test registers none) the menu text names them.
      {IDM_SEND, "La commande « Envoyer » n'est pas disponible dans cette version de Trelvox."},
      {IDM_TONE_GENERATOR, "La commande « Générateur de Tonalité » n'est pas disponible dans cette version de Trelvox."},
      {IDM_BATCH, "La commande « Convertisseur de Lot » n'est pas disponible dans cette version de Trelvox."},
      // Other commands: named by their menu text, without "&", key text or trailing dots.
      {IDM_AUTO_SPLIT, "La commande « Coupure Auto » n'est pas disponible dans cette version de Trelvox."},
      {IDM_EXIT, "La commande « Quitter » n'est pas disponible dans cette version de Trelvox."},
      // Not commands of a menu, toolbar or key: nothing to tell.
      {8019, ""},
      {IDM_EFFECT_LAST, ""},
      {IDM_NOISE_SAMPLE + 100, ""},
      {IDC_VOLUME, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(unavailableMessage(c.id), c.message) << c.id;
}
