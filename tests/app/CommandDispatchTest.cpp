#include <gtest/gtest.h>

#include "app/CommandDispatch.h"

using namespace tv;

TEST(CommandDispatch, RunsTheHandlerOfAnIdOrItsRangeWithTheId) {
  CommandDispatch d;
  std::vector<std::pair<char, int32_t>> ran;
  ASSERT_TRUE(d.add(5, [&](int32_t id) { ran.push_back({'a', id}); }));
  ASSERT_TRUE(d.addRange(10, 20, [&](int32_t id) { ran.push_back({'r', id}); }));
  ASSERT_TRUE(d.add(21, [&](int32_t id) { ran.push_back({'b', id}); }));
  struct { int32_t id; bool handled; } cases[] = {{5, true}, {10, true}, {15, true}, {20, true}, {21, true}, {9, false}, {4, false}, {22, false}};
  for (const auto& c : cases) EXPECT_EQ(d.run(c.id), c.handled) << c.id;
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
