// A small TCP server on 127.0.0.1 for the network tests: it listens on a free port, accepts
// connections one after another and runs a script on each in its own thread, with blocking calls.
// Built on the platform's sockets directly (POSIX natively, Winsock under Wine), so the client under
// test never checks itself.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <future>
#include <thread>

namespace tvtest {

class Connection {
 public:
  explicit Connection(intptr_t s) : s_(s) {}
  void send(const std::string& bytes);
  // Bytes up to and without "\n" (a "\r" before it dropped), or the last bytes before the peer
  // closed; false when nothing more came.
  bool readLine(std::string& line);
  // Everything until the peer closes.
  std::string readAll();
  // Blocks until the peer closes (a silent server).
  void waitForClose() { readAll(); }

 private:
  intptr_t s_;
};

class LoopbackServer {
 public:
  using Script = std::function<void(Connection&)>;
  // `connections` accepted in turn, each handed to the script, then closed.
  explicit LoopbackServer(Script script, int connections = 1, bool anyAddress = false);
  ~LoopbackServer();
  uint16_t port() const { return port_; }

 private:
  intptr_t listener_ = -1;
  uint16_t port_ = 0;
  std::promise<void> done_;
  std::future<void> finished_;
  std::thread thread_;
};

// A port on 127.0.0.1 nobody listens on (bound, then released).
uint16_t refusedPort();

}  // namespace tvtest
