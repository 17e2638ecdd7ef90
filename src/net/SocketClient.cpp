#include "net/SocketClient.h"

#include <algorithm>

namespace tv {

bool splitEndpoint(const std::string& text, uint16_t defaultPort, Endpoint& out) {
  size_t colon = text.find(':');
  out.host = text.substr(0, colon);
  if (out.host.empty()) return false;
  if (colon == std::string::npos) {
    out.port = defaultPort;
    return defaultPort != 0;
  }
  std::string digits = text.substr(colon + 1);
  if (digits.empty() || digits.size() > 5) return false;
  uint32_t port = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + static_cast<uint32_t>(c - '0');
  }
  if (port < 1 || port > 65535) return false;
  out.port = static_cast<uint16_t>(port);
  return true;
}

void SocketClient::close() {
  if (socket_ != kNoSocket) api_.close(socket_);
  socket_ = kNoSocket;
}

TaskResult SocketClient::stop(TaskResult result) {
  close();
  return result;
}

TaskResult SocketClient::connect(const std::string& endpoint, uint16_t defaultPort, uint32_t timeoutMs, bool noDelay) {
  close();
  Endpoint where;
  if (!splitEndpoint(endpoint, defaultPort, where)) return TaskResult::Failed;
  // A name that does not resolve gives 0: connecting there would reach a local listener.
  const uint32_t address = api_.resolve(where.host);
  if (address == 0 || address == 0xFFFFFFFFu) return TaskResult::Failed;
  socket_ = api_.openTcp();
  if (socket_ == kNoSocket) return TaskResult::Failed;
  if (noDelay) api_.setNoDelay(socket_);
  switch (api_.connect(socket_, address, where.port)) {
    case ConnectStart::Connected: return TaskResult::Done;
    case ConnectStart::Failed: return stop(TaskResult::Failed);
    case ConnectStart::InProgress: break;
  }
  uint32_t left = timeoutMs;
  for (;;) {
    WaitResult w = api_.waitConnect(socket_, std::min(left, kConnectSliceMs));
    if (w == WaitResult::Error) return stop(TaskResult::Failed);
    // Settled: writable when connected, but a refusal is reported the same way on some stacks.
    if (w == WaitResult::Ready) return api_.connectError(socket_) == 0 ? TaskResult::Done : stop(TaskResult::Failed);
    if (progress_.pump()) return stop(TaskResult::Cancelled);
    if (left <= kConnectSliceMs) return stop(TaskResult::Failed);
    left -= kConnectSliceMs;
  }
}

TaskResult SocketClient::receiveLine(std::string& line) {
  line.clear();
  if (socket_ == kNoSocket) return TaskResult::Failed;
  for (;;) {
    if (progress_.pump()) return TaskResult::Cancelled;
    // The time allowed restarts with each piece of a line that comes in.
    uint32_t waited = 0;
    for (;;) {
      WaitResult w = api_.waitReadable(socket_, kLineSliceMs);
      if (w == WaitResult::Ready) break;
      if (w == WaitResult::Error) return TaskResult::Failed;
      waited += kLineSliceMs;
      if (waited >= kLineTimeoutMs) return TaskResult::Failed;
      if (progress_.pump()) return TaskResult::Cancelled;
    }
    long waiting = api_.bytesWaiting(socket_);
    if (waiting <= 0) return TaskResult::Failed;  // readable with nothing to read: the peer has closed
    // One byte at a time, so the bytes after the line end stay for the next call.
    for (long i = 0; i < waiting; ++i) {
      char c;
      if (api_.receive(socket_, &c, 1) != 1) return TaskResult::Failed;
      if (c == '\n') return TaskResult::Done;
      if (c == '\r') continue;
      if (line.size() < kMaxLineChars) line.push_back(c);
    }
  }
}

TaskResult SocketClient::receiveSome(uint8_t* buffer, size_t capacity, size_t& length, uint32_t timeoutMs) {
  length = 0;
  if (socket_ == kNoSocket) return TaskResult::Failed;
  if (capacity == 0) return TaskResult::Done;
  uint32_t left = timeoutMs;
  for (;;) {
    WaitResult w = api_.waitReadable(socket_, std::min(left, kIoSliceMs));
    if (w == WaitResult::Ready) break;
    if (w == WaitResult::Error) return TaskResult::Failed;
    if (progress_.pump()) return TaskResult::Cancelled;
    if (left <= kIoSliceMs) return TaskResult::Failed;
    left -= kIoSliceMs;
  }
  long waiting = api_.bytesWaiting(socket_);
  if (waiting <= 0) return TaskResult::Failed;
  long got = api_.receive(socket_, buffer, std::min(static_cast<size_t>(waiting), capacity));
  if (got <= 0) return TaskResult::Failed;
  length = static_cast<size_t>(got);
  return TaskResult::Done;
}

TaskResult SocketClient::sendBytes(const void* bytes, size_t length, uint32_t timeoutMs) {
  if (socket_ == kNoSocket) return TaskResult::Failed;
  const char* at = static_cast<const char*>(bytes);
  size_t left = length;
  uint32_t timeLeft = timeoutMs;
  for (;;) {
    if (progress_.pump()) return TaskResult::Cancelled;
    if (left == 0) return TaskResult::Done;
    const size_t piece = std::min(left, kSendPiece);
    long sent = api_.send(socket_, at, piece);
    if (sent == -2) return TaskResult::Failed;
    if (sent > 0) {
      at += sent;
      left -= static_cast<size_t>(sent);
      if (left == 0) return TaskResult::Done;
      if (static_cast<size_t>(sent) == kSendPiece) continue;  // the stack takes more at once
    }
    WaitResult w = api_.waitWritable(socket_, kIoSliceMs);
    if (w == WaitResult::Error) return TaskResult::Failed;
    if (w == WaitResult::TimedOut) {
      if (timeLeft <= kIoSliceMs) return TaskResult::Failed;
      timeLeft -= kIoSliceMs;
    }
  }
}

}  // namespace tv
