// Assembles the server's replies from the bytes as they come: lines end with "\n" (a "\r" before it
// dropped), a line whose fourth character is "-" continues the reply, and the reply's code is the
// number at the start of its last line. Bytes past a reply stay for the next one. The server's
// bytes are untrusted: a line is kept to a bounded length however long it runs.
#pragma once
#include <cstddef>
#include <string>

namespace tv {

class SmtpReplyAssembler {
 public:
  static constexpr size_t kMaxLine = 1000;

  // Takes bytes; true once a whole reply is there (code() and text() tell it). Bytes that follow
  // the reply are kept for the next call of takeReply.
  bool add(const char* bytes, size_t length);
  // True when a whole reply is already held (left over from an earlier add).
  bool complete() const { return complete_; }
  int code() const { return code_; }
  const std::string& lastLine() const { return last_; }
  // Forgets the reply just read and starts on the bytes held back.
  void next();

 private:
  bool scan();

  std::string pending_;  // bytes not yet part of a finished line
  std::string line_;
  std::string last_;
  bool complete_ = false;
  int code_ = 0;
};

}  // namespace tv
