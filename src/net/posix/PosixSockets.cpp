// POSIX sockets behind ISocketApi: the native tests and trelvox-cli talk to 127.0.0.1 through them.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "net/SocketApi.h"

namespace tv {
namespace {

WaitResult pollFor(SocketHandle s, short events, uint32_t ms) {
  pollfd p{static_cast<int>(s), events, 0};
  int n;
  do {
    n = ::poll(&p, 1, static_cast<int>(ms));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return WaitResult::Error;
  if (n == 0) return WaitResult::TimedOut;
  if (p.revents & POLLNVAL) return WaitResult::Error;
  return WaitResult::Ready;
}

class PosixSockets final : public ISocketApi {
 public:
  bool start() override { return true; }

  uint32_t resolve(const std::string& host) override {
    in_addr a{};
    if (::inet_pton(AF_INET, host.c_str(), &a) == 1) return a.s_addr;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return 0;
    uint32_t address = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(list);
    return address;
  }

  SocketHandle openTcp() override {
    int s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s < 0) return kNoSocket;
    int flags = ::fcntl(s, F_GETFL, 0);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) {
      ::close(s);
      return kNoSocket;
    }
#ifdef SO_NOSIGPIPE
    int one = 1;
    ::setsockopt(s, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
    return s;
  }

  bool setNoDelay(SocketHandle s) override {
    int one = 1;
    return ::setsockopt(static_cast<int>(s), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0;
  }

  ConnectStart connect(SocketHandle s, uint32_t address, uint16_t port) override {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    if (::connect(static_cast<int>(s), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return ConnectStart::Connected;
    return errno == EINPROGRESS || errno == EINTR ? ConnectStart::InProgress : ConnectStart::Failed;
  }

  WaitResult waitConnect(SocketHandle s, uint32_t ms) override { return pollFor(s, POLLOUT, ms); }

  int connectError(SocketHandle s) override {
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(static_cast<int>(s), SOL_SOCKET, SO_ERROR, &error, &size) != 0) return errno ? errno : -1;
    return error;
  }

  WaitResult waitReadable(SocketHandle s, uint32_t ms) override { return pollFor(s, POLLIN, ms); }
  WaitResult waitWritable(SocketHandle s, uint32_t ms) override { return pollFor(s, POLLOUT, ms); }

  long bytesWaiting(SocketHandle s) override {
    int n = 0;
    return ::ioctl(static_cast<int>(s), FIONREAD, &n) == 0 ? n : -1;
  }

  long receive(SocketHandle s, void* buffer, size_t length) override {
    ssize_t n;
    do {
      n = ::recv(static_cast<int>(s), buffer, length, 0);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<long>(n);
  }

  long send(SocketHandle s, const void* bytes, size_t length) override {
#ifdef MSG_NOSIGNAL
    const int flags = MSG_NOSIGNAL;  // a peer gone away is an error, not a signal that ends the program
#else
    const int flags = 0;
#endif
    ssize_t n = ::send(static_cast<int>(s), bytes, length, flags);
    if (n >= 0) return static_cast<long>(n);
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? -1 : -2;
  }

  void close(SocketHandle s) override {
    if (s != kNoSocket) ::close(static_cast<int>(s));
  }
};

}  // namespace

ISocketApi& systemSockets() {
  static PosixSockets sockets;
  return sockets;
}

std::string localHostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
  return name;
}

}  // namespace tv
