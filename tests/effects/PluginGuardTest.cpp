// The fault guard around plug-in calls. Natively the guard is a plain call; on Windows (under Wine)
// a processor fault inside the call becomes Faulted, and the thread carries on normally afterwards:
// later guarded calls, nested guarded calls, exceptions of the program's own and floating point.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>

#include "effects/PluginGuard.h"

using namespace tv;

namespace {

#ifdef _WIN32
volatile int* gNowhere = reinterpret_cast<volatile int*>(16);
volatile int gZero = 0;

void writeNowhere(void*) { *gNowhere = 1; }
void divideByZero(void* out) { *static_cast<int*>(out) = 7 / gZero; }
void recurse(void* depth) {
  volatile char pad[4096];
  pad[0] = static_cast<char>(*static_cast<int*>(depth));
  ++*static_cast<int*>(depth);
  recurse(depth);
  (void)pad[0];
}
#endif
void addOne(void* n) { ++*static_cast<int*>(n); }

}  // namespace

TEST(PluginGuard, APlainCallRunsOnceAndIsDone) {
  int n = 0;
  EXPECT_EQ(guardedPluginCall(addOne, &n), PluginCallResult::Done);
  EXPECT_EQ(n, 1);
  auto lambda = [&] { n += 10; };
  EXPECT_EQ(guardedPluginCall(lambda), PluginCallResult::Done);
  EXPECT_EQ(n, 11);
}

TEST(PluginGuard, QuarantineRemembersModulesForTheSession) {
  PluginQuarantine& q = PluginQuarantine::session();
  q.clear();
  EXPECT_FALSE(q.contains("c:\\vst\\a.dll"));
  q.mark("c:\\vst\\a.dll");
  EXPECT_TRUE(q.contains("c:\\vst\\a.dll"));
  EXPECT_FALSE(q.contains("c:\\vst\\b.dll"));
  q.clear();
}

#ifdef _WIN32
TEST(PluginGuard, ProcessorFaultsEndTheCallAndTheThreadCarriesOn) {
  int scratch = 0;
  const struct {
    const char* name;
    void (*fn)(void*);
  } cases[] = {{"access violation", writeNowhere}, {"integer division by zero", divideByZero},
               {"access violation again", writeNowhere}};
  for (const auto& c : cases) {
    scratch = 0;
    EXPECT_EQ(guardedPluginCall(c.fn, &scratch), PluginCallResult::Faulted) << c.name;
    // Ordinary work afterwards: a guarded call, the program's own exceptions, floating point.
    int n = 0;
    EXPECT_EQ(guardedPluginCall(addOne, &n), PluginCallResult::Done) << c.name;
    EXPECT_EQ(n, 1);
    EXPECT_THROW(throw std::runtime_error("ours"), std::runtime_error);
    volatile double x = 2.0;
    EXPECT_DOUBLE_EQ(std::sqrt(x) * std::sqrt(x), 2.0) << c.name;
  }
}

// On a thread of its own: the overflow spends the thread's stack guard page for good.
TEST(PluginGuard, AStackOverflowEndsTheCall) {
  PluginCallResult result = PluginCallResult::Done;
  int depth = 0, after = 0;
  std::thread t([&] {
    result = guardedPluginCall(recurse, &depth);
    guardedPluginCall(addOne, &after);
  });
  t.join();
  EXPECT_EQ(result, PluginCallResult::Faulted);
  EXPECT_GT(depth, 10);
  EXPECT_EQ(after, 1);
}

TEST(PluginGuard, AFaultInANestedCallEndsOnlyTheInnerCall) {
  struct Outer {
    PluginCallResult inner = PluginCallResult::Done;
    int after = 0;
  } o;
  EXPECT_EQ(guardedPluginCall(
                [](void* p) {
                  Outer& o = *static_cast<Outer*>(p);
                  o.inner = guardedPluginCall(writeNowhere, nullptr);
                  o.after = 1;
                },
                &o),
            PluginCallResult::Done);
  EXPECT_EQ(o.inner, PluginCallResult::Faulted);
  EXPECT_EQ(o.after, 1);
}
#endif
