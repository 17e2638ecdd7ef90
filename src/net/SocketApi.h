// The few socket calls the network client needs, behind one small interface: POSIX natively (the
// tests and trelvox-cli), Winsock 2.2 in the Windows programs. IPv4 only. Every call is
// non-blocking or bounded by the milliseconds it is given, so the client above can cut its waits into
// slices and pump the progress dialog between them. Later network code (mail, FTP, the update check)
// uses the same seam: add a call here only when a protocol needs it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace tv {

using SocketHandle = intptr_t;
constexpr SocketHandle kNoSocket = -1;

enum class WaitResult { Ready, TimedOut, Error };
enum class ConnectStart { Connected, InProgress, Failed };

class ISocketApi {
 public:
  virtual ~ISocketApi() = default;
  // Once per run before anything else (Winsock's start-up); false when sockets are unavailable.
  virtual bool start() = 0;
  // A dotted address as it parses, else the first IPv4 address the resolver gives; 0 when none.
  // The value is in network byte order, as it goes into a socket address.
  virtual uint32_t resolve(const std::string& host) = 0;
  // A TCP socket, already non-blocking; kNoSocket on failure.
  virtual SocketHandle openTcp() = 0;
  virtual bool setNoDelay(SocketHandle s) = 0;
  virtual ConnectStart connect(SocketHandle s, uint32_t address, uint16_t port) = 0;
  // Waits at most `ms` for a connection in progress to settle (writable or in error: POSIX reports a
  // refusal as writable, Winsock in the exception set); `connectError` tells which.
  virtual WaitResult waitConnect(SocketHandle s, uint32_t ms) = 0;
  virtual int connectError(SocketHandle s) = 0;  // 0 when connected (SO_ERROR)
  virtual WaitResult waitReadable(SocketHandle s, uint32_t ms) = 0;
  virtual WaitResult waitWritable(SocketHandle s, uint32_t ms) = 0;
  virtual long bytesWaiting(SocketHandle s) = 0;  // FIONREAD; −1 on error
  // Bytes read, 0 when the peer has closed, −1 on error.
  virtual long receive(SocketHandle s, void* buffer, size_t length) = 0;
  // Bytes sent (≥ 0), or −1 when the send would block, −2 on any other error.
  virtual long send(SocketHandle s, const void* bytes, size_t length) = 0;
  virtual void close(SocketHandle s) = 0;
};

// The platform's sockets (POSIX or Winsock), started on first use.
ISocketApi& systemSockets();
// This computer's host name as the mail server is greeted with ("localhost" when there is none).
std::string localHostName();

}  // namespace tv
