// The system's sockets with a few calls replaced, for the network tests.
#pragma once
#include <vector>

#include "net/SocketApi.h"

namespace tvtest {

using namespace tv;

// The system's sockets with a few calls replaced: waits that never sleep, a resolver that fails, a
// connection that never settles; it records the sockets it closed.
class ScriptedSockets : public ISocketApi {
 public:
  ISocketApi& real = systemSockets();
  bool instantWaits = false;     // every wait returns at once (0 ms)
  bool resolveFails = false;     // the resolver finds nothing (returns 0)
  bool connectNeverSettles = false;
  std::vector<SocketHandle> closed;
  uint32_t waitedMs = 0;         // the time the client asked to wait, summed

  bool start() override { return real.start(); }
  uint32_t resolve(const std::string& host) override { return resolveFails ? 0 : real.resolve(host); }
  SocketHandle openTcp() override { return real.openTcp(); }
  bool setNoDelay(SocketHandle s) override { return real.setNoDelay(s); }
  ConnectStart connect(SocketHandle s, uint32_t a, uint16_t p) override {
    return connectNeverSettles ? ConnectStart::InProgress : real.connect(s, a, p);
  }
  WaitResult waitConnect(SocketHandle s, uint32_t ms) override {
    waitedMs += ms;
    return connectNeverSettles ? WaitResult::TimedOut : real.waitConnect(s, instantWaits ? 0 : ms);
  }
  int connectError(SocketHandle s) override { return real.connectError(s); }
  WaitResult waitReadable(SocketHandle s, uint32_t ms) override {
    waitedMs += ms;
    return real.waitReadable(s, instantWaits ? 0 : ms);
  }
  WaitResult waitWritable(SocketHandle s, uint32_t ms) override { return real.waitWritable(s, instantWaits ? 0 : ms); }
  long bytesWaiting(SocketHandle s) override { return real.bytesWaiting(s); }
  long receive(SocketHandle s, void* b, size_t n) override { return real.receive(s, b, n); }
  long send(SocketHandle s, const void* b, size_t n) override { return real.send(s, b, n); }
  void close(SocketHandle s) override {
    closed.push_back(s);
    real.close(s);
  }
};

}  // namespace tvtest
