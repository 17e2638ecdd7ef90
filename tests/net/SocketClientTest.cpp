// The socket client against real loopback servers, through the platform's sockets (POSIX natively,
// Winsock under Wine). Waits that would take seconds run through a wrapper that answers "not yet"
// at once, so the time-outs are reached by counting slices, not by waiting.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "LoopbackServer.h"
#include "ScriptedSockets.h"
#include "core/Progress.h"
#include "net/SocketClient.h"

using namespace tv;
using tvtest::Connection;
using tvtest::LoopbackServer;
using tvtest::ScriptedSockets;

namespace {

std::string at(uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

}  // namespace

TEST(Endpoint, SplitsAtTheFirstColonAndChecksThePort) {
  struct Case {
    const char* text;
    bool ok;
    const char* host;
    uint16_t port;
  } cases[] = {
      {"gnudb.gnudb.org", true, "gnudb.gnudb.org", 8880},
      {"news.example:119", true, "news.example", 119},  // the text's port wins over the default
      {"127.0.0.1:65535", true, "127.0.0.1", 65535},
      {"127.0.0.1:1", true, "127.0.0.1", 1},
      {"host:", false, "", 0},
      {"host:abc", false, "", 0},
      {"host:70000", false, "", 0},
      {"host:0", false, "", 0},
      {"host:80x", false, "", 0},
      {"host:1:2", false, "", 0},
      {"host:-1", false, "", 0},
      {":8880", false, "", 0},
      {"", false, "", 0},
  };
  for (const Case& c : cases) {
    Endpoint e;
    EXPECT_EQ(splitEndpoint(c.text, 8880, e), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(e.host, c.host) << c.text;
      EXPECT_EQ(e.port, c.port) << c.text;
    }
  }
}

TEST(SocketConnect, ConnectsAndExchangesLines) {
  LoopbackServer server([](Connection& c) {
    c.send("201 ready\r\n");
    std::string line;
    c.readLine(line);
    c.send("200 got " + line + "\n");
  });
  HeadlessProgress progress;
  SocketClient client(systemSockets(), progress);
  ASSERT_EQ(client.connect(at(server.port()), 8880, 10000, true), TaskResult::Done);
  std::string line;
  ASSERT_EQ(client.receiveLine(line), TaskResult::Done);
  EXPECT_EQ(line, "201 ready");
  ASSERT_EQ(client.sendText("hello there\n", 10000), TaskResult::Done);
  ASSERT_EQ(client.receiveLine(line), TaskResult::Done);
  EXPECT_EQ(line, "200 got hello there");
}

TEST(SocketConnect, TheDefaultPortServesWhenTheEndpointHasNone) {
  LoopbackServer server([](Connection& c) { c.send("ok\n"); });
  HeadlessProgress progress;
  SocketClient client(systemSockets(), progress);
  ASSERT_EQ(client.connect("127.0.0.1", server.port(), 10000, false), TaskResult::Done);
  std::string line;
  EXPECT_EQ(client.receiveLine(line), TaskResult::Done);
  EXPECT_EQ(line, "ok");
}

// A name that does not resolve must not become 0.0.0.0, which reaches any local listener on all
// addresses; nor may the broadcast address be "connected".
TEST(SocketConnect, UnresolvedNamesAndTheBroadcastAddressFailWithoutConnecting) {
  LoopbackServer anyAddress([](Connection&) {}, 0, true);
  for (bool unresolved : {true, false}) {
    ScriptedSockets api;
    api.resolveFails = unresolved;
    HeadlessProgress progress;
    SocketClient client(api, progress);
    std::string endpoint = (unresolved ? std::string("nowhere.invalid:") : std::string("255.255.255.255:")) +
                           std::to_string(anyAddress.port());
    EXPECT_EQ(client.connect(endpoint, 8880, 10000, false), TaskResult::Failed) << endpoint;
    EXPECT_EQ(client.socket(), kNoSocket);
    EXPECT_EQ(api.waitedMs, 0u) << "no wait for a connection never started: " << endpoint;
  }
}

TEST(SocketConnect, BadPortTextFailsBeforeAnySocket) {
  for (const char* endpoint : {"127.0.0.1:", "127.0.0.1:abc", "127.0.0.1:70000"}) {
    ScriptedSockets api;
    HeadlessProgress progress;
    SocketClient client(api, progress);
    EXPECT_EQ(client.connect(endpoint, 8880, 10000, false), TaskResult::Failed) << endpoint;
    EXPECT_EQ(client.socket(), kNoSocket);
  }
}

// A refused connection is a failure, found as soon as it settles: writability alone says nothing.
TEST(SocketConnect, ARefusedConnectionFails) {
  ScriptedSockets api;
  HeadlessProgress progress;
  SocketClient client(api, progress);
  EXPECT_EQ(client.connect(at(tvtest::refusedPort()), 8880, 60000, false), TaskResult::Failed);
  EXPECT_EQ(client.socket(), kNoSocket);
  EXPECT_LT(api.waitedMs, 60000u) << "the refusal must end the wait, not the time-out";
}

TEST(SocketConnect, CancelAndTimeOutCloseTheHalfOpenSocket) {
  struct Case {
    int cancelAtPump;  // 0: never
    TaskResult result;
  } cases[] = {{3, TaskResult::Cancelled}, {0, TaskResult::Failed}};
  for (const Case& c : cases) {
    ScriptedSockets api;
    api.connectNeverSettles = true;
    HeadlessProgress progress;
    if (c.cancelAtPump) progress.cancelWhen = [&](int pumps) { return pumps >= c.cancelAtPump; };
    SocketClient client(api, progress);
    EXPECT_EQ(client.connect("127.0.0.1:9", 8880, 1000, false), c.result);
    EXPECT_EQ(client.socket(), kNoSocket);
    ASSERT_EQ(api.closed.size(), 1u) << "the half-open socket is closed";
    if (!c.cancelAtPump) {
      EXPECT_EQ(api.waitedMs, 1000u) << "the time-out is spent in 200 ms slices";
    }
  }
}

TEST(SocketReceiveLine, CutsLongLinesDropsReturnsAndKeepsTheNextLine) {
  const std::string longLine(300, 'x');
  LoopbackServer server([&](Connection& c) {
    c.send("210 first\r\n" + longLine + "\r\nnext line\n\n");
    c.send("tail without end");
  });
  HeadlessProgress progress;
  SocketClient client(systemSockets(), progress);
  ASSERT_EQ(client.connect(at(server.port()), 0, 10000, false), TaskResult::Done);
  std::string line;
  ASSERT_EQ(client.receiveLine(line), TaskResult::Done);
  EXPECT_EQ(line, "210 first");
  ASSERT_EQ(client.receiveLine(line), TaskResult::Done);
  EXPECT_EQ(line, std::string(kMaxLineChars, 'x'));
  ASSERT_EQ(client.receiveLine(line), TaskResult::Done);
  EXPECT_EQ(line, "next line");
  ASSERT_EQ(client.receiveLine(line), TaskResult::Done);
  EXPECT_EQ(line, "");
  // The peer closes in the middle of a line: that line is a failure.
  EXPECT_EQ(client.receiveLine(line), TaskResult::Failed);
}

TEST(SocketReceiveLine, ASilentServerFailsAfterTenSecondsAndCancelEndsTheWait) {
  for (bool cancel : {false, true}) {
    LoopbackServer server([](Connection& c) { c.waitForClose(); });
    ScriptedSockets api;
    api.instantWaits = true;
    HeadlessProgress progress;
    if (cancel) progress.cancelWhen = [](int pumps) { return pumps >= 5; };
    SocketClient client(api, progress);
    ASSERT_EQ(client.connect(at(server.port()), 0, 10000, false), TaskResult::Done);
    api.waitedMs = 0;
    std::string line;
    EXPECT_EQ(client.receiveLine(line), cancel ? TaskResult::Cancelled : TaskResult::Failed);
    if (!cancel) {
      EXPECT_EQ(api.waitedMs, kLineTimeoutMs + kLineSliceMs - kLineTimeoutMs % kLineSliceMs);
    }
    client.close();
  }
}

TEST(SocketReceiveSome, ReadsWhatIsWaitingUpToTheCapacity) {
  LoopbackServer server([](Connection& c) {
    c.send("0123456789");
    c.waitForClose();
  });
  HeadlessProgress progress;
  SocketClient client(systemSockets(), progress);
  uint8_t buffer[16] = {};
  size_t length = 99;
  EXPECT_EQ(client.receiveSome(buffer, sizeof buffer, length, 1000), TaskResult::Failed) << "no socket";
  EXPECT_EQ(length, 0u);
  ASSERT_EQ(client.connect(at(server.port()), 0, 10000, false), TaskResult::Done);
  EXPECT_EQ(client.receiveSome(buffer, 0, length, 1000), TaskResult::Done);
  EXPECT_EQ(length, 0u);
  std::string got;
  while (got.size() < 10) {
    ASSERT_EQ(client.receiveSome(buffer, 4, length, 10000), TaskResult::Done);
    ASSERT_LE(length, 4u);
    got.append(reinterpret_cast<char*>(buffer), length);
  }
  EXPECT_EQ(got, "0123456789");
  client.close();
}

TEST(SocketReceiveSome, APeerThatClosesGivesAFailure) {
  LoopbackServer server([](Connection&) {});
  HeadlessProgress progress;
  SocketClient client(systemSockets(), progress);
  ASSERT_EQ(client.connect(at(server.port()), 0, 10000, false), TaskResult::Done);
  uint8_t buffer[8];
  size_t length = 0;
  EXPECT_EQ(client.receiveSome(buffer, sizeof buffer, length, 10000), TaskResult::Failed);
  EXPECT_EQ(length, 0u);
}

// Several megabytes of noise: the stack refuses part of it (would-block) and the client waits and
// goes on; every byte arrives in order.
TEST(SocketSend, ManyMegabytesArriveWhole) {
  std::string bytes(3 << 20, '\0');
  uint32_t x = 12345;
  for (char& b : bytes) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<char>(x >> 24);
  }
  std::string received;
  {
    LoopbackServer server([&](Connection& c) { received = c.readAll(); });
    HeadlessProgress progress;
    SocketClient client(systemSockets(), progress);
    ASSERT_EQ(client.connect(at(server.port()), 0, 10000, false), TaskResult::Done);
    ASSERT_EQ(client.sendBytes(bytes.data(), bytes.size(), 30000), TaskResult::Done);
    client.close();
  }
  EXPECT_TRUE(received == bytes) << "received " << received.size() << " of " << bytes.size();
}

TEST(SocketSend, WithoutASocketFailsAndCancelStopsBeforeSending) {
  HeadlessProgress progress;
  SocketClient client(systemSockets(), progress);
  EXPECT_EQ(client.sendText("x", 1000), TaskResult::Failed);
  std::string received = "unset";
  {
    LoopbackServer server([&](Connection& c) { received = c.readAll(); });
    HeadlessProgress cancelling;
    SocketClient sender(systemSockets(), cancelling);
    ASSERT_EQ(sender.connect(at(server.port()), 0, 10000, false), TaskResult::Done);
    cancelling.cancelWhen = [](int) { return true; };
    EXPECT_EQ(sender.sendText("never sent\n", 1000), TaskResult::Cancelled);
    sender.close();
  }
  EXPECT_EQ(received, "");
}
