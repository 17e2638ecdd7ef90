#include "LoopbackServer.h"

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
using socklen_t = int;
#define TV_CLOSE closesocket
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#define TV_CLOSE ::close
#endif

#include <stdexcept>

#include "net/SocketApi.h"

namespace tvtest {
namespace {

intptr_t listenOn(bool anyAddress, uint16_t& port) {
  tv::systemSockets().start();  // Winsock's start-up, once
  auto s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&one), sizeof one);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = anyAddress ? htonl(INADDR_ANY) : htonl(INADDR_LOOPBACK);
  at.sin_port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(s, 4) != 0)
    throw std::runtime_error("cannot listen on loopback");
  socklen_t size = sizeof at;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
  port = ntohs(at.sin_port);
  return static_cast<intptr_t>(s);
}

}  // namespace

void Connection::send(const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
#ifdef MSG_NOSIGNAL
    int n = ::send(s_, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);  // a gone peer is no signal
#else
    int n = ::send(s_, bytes.data() + at, static_cast<int>(bytes.size() - at), 0);
#endif
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

bool Connection::readLine(std::string& line) {
  line.clear();
  char c;
  while (::recv(s_, &c, 1, 0) == 1) {
    if (c == '\n') return true;
    if (c != '\r') line.push_back(c);
  }
  return !line.empty();  // a last line without its end, then the close
}

std::string Connection::readAll() {
  std::string all;
  char buffer[4096];
  int n;
  while ((n = ::recv(s_, buffer, sizeof buffer, 0)) > 0) all.append(buffer, static_cast<size_t>(n));
  return all;
}

LoopbackServer::LoopbackServer(Script script, int connections, bool anyAddress) {
  listener_ = listenOn(anyAddress, port_);
  finished_ = done_.get_future();
  thread_ = std::thread([this, script, connections] {
    for (int i = 0; i < connections; ++i) {
      auto c = ::accept(listener_, nullptr, nullptr);
      if (static_cast<intptr_t>(c) < 0) break;
      Connection connection(static_cast<intptr_t>(c));
      script(connection);
      TV_CLOSE(c);
    }
    done_.set_value();
  });
}

LoopbackServer::~LoopbackServer() {
  // A test that failed before connecting leaves accept waiting: after a generous grace the
  // listener is shut, which ends it (a safety net against hanging, never a measurement).
  if (finished_.wait_for(std::chrono::seconds(30)) != std::future_status::ready) ::shutdown(listener_, 2);
  thread_.join();
  TV_CLOSE(listener_);
}

uint16_t refusedPort() {
  uint16_t port = 0;
  intptr_t s = listenOn(false, port);
  TV_CLOSE(s);
  return port;
}

}  // namespace tvtest
