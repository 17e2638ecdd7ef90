// Blocking-looking TCP operations over a non-blocking socket for the protocol clients (CDDB, mail):
// connect with a time-out, read a text line, read some bytes, send bytes. Every wait is cut into
// short slices between which the progress is pumped, so the interface stays alive and the user's
// Cancel ends the operation (TaskResult::Cancelled). Time-outs are counted in slices, not read from
// a clock. One client owns at most one socket and closes it when it goes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Progress.h"
#include "core/TaskResult.h"
#include "net/SocketApi.h"

namespace tv {

struct Endpoint {
  std::string host;
  uint16_t port = 0;
};

// "host" or "host:port", split at the first ':'. The port must be a decimal 1…65535 ("host:",
// "host:abc" and "host:70000" are refused); without one it is `defaultPort`.
bool splitEndpoint(const std::string& text, uint16_t defaultPort, Endpoint& out);

constexpr size_t kMaxLineChars = 259;       // longer lines are cut, and read to their end
constexpr uint32_t kConnectSliceMs = 200;
constexpr uint32_t kLineSliceMs = 300;
constexpr uint32_t kLineTimeoutMs = 10000;  // per wait for more of a line
constexpr uint32_t kIoSliceMs = 200;
constexpr size_t kSendPiece = 1024;

class SocketClient {
 public:
  SocketClient(ISocketApi& api, IProgress& progress) : api_(api), progress_(progress) {}
  ~SocketClient() { close(); }
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;

  // Closes any socket held, then connects. An endpoint that does not split, a name that does not
  // resolve (never 0.0.0.0 nor the broadcast address), a refusal or the time-out fail at once or at
  // the end of the wait; on any stop the socket is closed again.
  TaskResult connect(const std::string& endpoint, uint16_t defaultPort, uint32_t timeoutMs, bool noDelay);
  // One line without its "\r" and "\n", cut to kMaxLineChars. Fails when the peer closes before the
  // line ends or nothing comes for kLineTimeoutMs.
  TaskResult receiveLine(std::string& line);
  // At most `capacity` of the bytes waiting, in one read.
  TaskResult receiveSome(uint8_t* buffer, size_t capacity, size_t& length, uint32_t timeoutMs);
  TaskResult sendBytes(const void* bytes, size_t length, uint32_t timeoutMs);
  TaskResult sendText(const std::string& text, uint32_t timeoutMs) { return sendBytes(text.data(), text.size(), timeoutMs); }

  void close();
  SocketHandle socket() const { return socket_; }

 private:
  TaskResult stop(TaskResult result);

  ISocketApi& api_;
  IProgress& progress_;
  SocketHandle socket_ = kNoSocket;
};

}  // namespace tv
