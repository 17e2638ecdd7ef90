// What every trelvox-cli command shares with the tools its users know: every message on the error
// stream starts with "trelvox-cli: ", a usage error is one line naming the argument, --help and -h
// print the usage on standard output, --version the version.
#pragma once
#include <ostream>
#include <streambuf>
#include <string>

namespace tv::cli {

constexpr const char* kCliVersionLine = "trelvox-cli 3.02";
constexpr const char* kCliPrefix = "trelvox-cli: ";

// Writes through to another stream, starting each line with "trelvox-cli: ". A line that starts
// with a carriage return (the progress line rewriting itself) is passed as it is.
class PrefixedLines : public std::streambuf {
 public:
  explicit PrefixedLines(std::ostream& to) : to_(to) {}

 protected:
  int overflow(int c) override;
  int sync() override;

 private:
  std::ostream& to_;
  bool lineStart_ = true;
};

class PrefixedStream : public std::ostream {
 public:
  explicit PrefixedStream(std::ostream& to) : std::ostream(nullptr), buffer_(to) { rdbuf(&buffer_); }

 private:
  PrefixedLines buffer_;
};

// The one line of a usage error (the prefix comes from the stream): the problem, then where the
// usage is found.
std::string usageErrorLine(const std::string& problem);

// True for "--help" and "-h".
bool isHelpOption(const std::string& argument);

}  // namespace tv::cli
