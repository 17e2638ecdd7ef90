#include "send/SmtpReply.h"

namespace tv {

namespace {

int leadingNumber(const std::string& line) {
  int v = 0;
  for (size_t i = 0; i < line.size() && i < 3; ++i) {
    if (line[i] < '0' || line[i] > '9') return i == 0 ? 0 : v;
    v = v * 10 + (line[i] - '0');
  }
  return v;
}

}  // namespace

bool SmtpReplyAssembler::add(const char* bytes, size_t length) {
  pending_.append(bytes, length);
  return scan();
}

bool SmtpReplyAssembler::scan() {
  if (complete_) return true;
  size_t used = 0;
  while (used < pending_.size()) {
    const char c = pending_[used++];
    if (c == '\r') continue;
    if (c != '\n') {
      if (line_.size() < kMaxLine) line_ += c;
      continue;
    }
    const bool continues = line_.size() >= 4 && line_[3] == '-';
    last_ = line_;
    line_.clear();
    if (!continues) {
      complete_ = true;
      code_ = leadingNumber(last_);
      break;
    }
  }
  pending_.erase(0, used);
  return complete_;
}

void SmtpReplyAssembler::next() {
  complete_ = false;
  code_ = 0;
  last_.clear();
  scan();
}

}  // namespace tv
