// Winsock 2.2 behind ISocketApi, started once per run on first use (WSAStartup); the editor and
// trelvox-cli.exe reach the network only through it.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <mutex>

#include "net/SocketApi.h"

namespace tv {
namespace {

WaitResult selectFor(SocketHandle s, bool write, bool except, bool read, uint32_t ms) {
  SOCKET sock = static_cast<SOCKET>(s);
  fd_set r, w, e;
  FD_ZERO(&r);
  FD_ZERO(&w);
  FD_ZERO(&e);
  if (read) FD_SET(sock, &r);
  if (write) FD_SET(sock, &w);
  if (except) FD_SET(sock, &e);
  timeval tv{static_cast<long>(ms / 1000), static_cast<long>((ms % 1000) * 1000)};
  int n = ::select(0, read ? &r : nullptr, write ? &w : nullptr, except ? &e : nullptr, &tv);
  if (n == SOCKET_ERROR) return WaitResult::Error;
  return n == 0 ? WaitResult::TimedOut : WaitResult::Ready;
}

class WinsockSockets final : public ISocketApi {
 public:
  bool start() override {
    std::call_once(once_, [this] {
      WSADATA data;
      started_ = ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    });
    return started_;
  }

  uint32_t resolve(const std::string& host) override {
    if (!start() || host.empty()) return 0;
    unsigned long dotted = ::inet_addr(host.c_str());
    if (dotted != INADDR_NONE || host == "255.255.255.255") return dotted;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0 || !list) return 0;
    uint32_t address = reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr.s_addr;
    ::freeaddrinfo(list);
    return address;
  }

  SocketHandle openTcp() override {
    if (!start()) return kNoSocket;
    SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return kNoSocket;
    u_long on = 1;
    if (::ioctlsocket(s, FIONBIO, &on) != 0) {
      ::closesocket(s);
      return kNoSocket;
    }
    return static_cast<SocketHandle>(s);
  }

  bool setNoDelay(SocketHandle s) override {
    BOOL one = TRUE;
    return ::setsockopt(static_cast<SOCKET>(s), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one),
                        sizeof one) == 0;
  }

  ConnectStart connect(SocketHandle s, uint32_t address, uint16_t port) override {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = address;
    to.sin_port = htons(port);
    if (::connect(static_cast<SOCKET>(s), reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) return ConnectStart::Connected;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? ConnectStart::InProgress : ConnectStart::Failed;
  }

  // A refused connection shows in the exception set only: waiting on writability alone would run
  // the whole time-out.
  WaitResult waitConnect(SocketHandle s, uint32_t ms) override { return selectFor(s, true, true, false, ms); }

  int connectError(SocketHandle s) override {
    int error = 0;
    int size = sizeof error;
    if (::getsockopt(static_cast<SOCKET>(s), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0)
      return ::WSAGetLastError();
    if (error) return error;
    // Wine and old stacks may leave SO_ERROR clear after a refusal: only a peer name proves a link.
    sockaddr_in peer{};
    int peerSize = sizeof peer;
    return ::getpeername(static_cast<SOCKET>(s), reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 ? 0 : WSAENOTCONN;
  }

  WaitResult waitReadable(SocketHandle s, uint32_t ms) override { return selectFor(s, false, false, true, ms); }
  WaitResult waitWritable(SocketHandle s, uint32_t ms) override { return selectFor(s, true, false, false, ms); }

  long bytesWaiting(SocketHandle s) override {
    u_long n = 0;
    return ::ioctlsocket(static_cast<SOCKET>(s), FIONREAD, &n) == 0 ? static_cast<long>(n) : -1;
  }

  long receive(SocketHandle s, void* buffer, size_t length) override {
    int n = ::recv(static_cast<SOCKET>(s), static_cast<char*>(buffer), static_cast<int>(length), 0);
    return n == SOCKET_ERROR ? -1 : n;
  }

  long send(SocketHandle s, const void* bytes, size_t length) override {
    int n = ::send(static_cast<SOCKET>(s), static_cast<const char*>(bytes), static_cast<int>(length), 0);
    if (n != SOCKET_ERROR) return n;
    return ::WSAGetLastError() == WSAEWOULDBLOCK ? -1 : -2;
  }

  void close(SocketHandle s) override {
    if (s != kNoSocket) ::closesocket(static_cast<SOCKET>(s));
  }

 private:
  std::once_flag once_;
  bool started_ = false;
};

}  // namespace

ISocketApi& systemSockets() {
  static WinsockSockets sockets;
  return sockets;
}

std::string localHostName() {
  systemSockets().start();  // gethostname needs Winsock started
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0 || !name[0]) return "localhost";
  return name;
}

}  // namespace tv
