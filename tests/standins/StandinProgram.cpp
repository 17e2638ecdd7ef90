// Stand-in for the external codec programs the editor runs for AAC, AMR, Shorten and recorder files
// (aacdec, aacenc, amrdec, amrenc, shndec, actdec; the compile definition TV_STANDIN_ROLE chooses
// which). It takes the command line that program gets, records what it received and writes a
// plausible output, so that loading and saving through components can be tested without codecs
// that Debian does not carry.
//
// Stand-in container: the encoders write "TVSI", the rate (32 bits), the channel count and the
// sample size (16 bits each, little-endian; the size is 16), then the 16-bit little-endian PCM they
// received. The decoders read that container, or a WAV file under any extension (copied as it is),
// and write a 16-bit PCM WAV file (amrdec: the bare samples).
//
// Record: every run appends to the file named by TV_STANDIN_LOG, else to "<output>.standin.log":
//   program aacenc
//   commandline <the command line as the process got it; Windows only>
//   arg <each argument, one line each>
//   mode ok
//   input-bytes <n> / input-fnv1a64 <16 hex digits>  (standard input for aacenc, else the input file)
//   exit <code>
// Behaviours for failure tests, from TV_STANDIN_MODE_<PROGRAM> (e.g. TV_STANDIN_MODE_AACDEC), else
// TV_STANDIN_MODE, else a source file that begins with "TVSTANDIN-<mode>":
//   fail              exit 1 at once, without reading input or writing output
//   fail-after-output write the whole output, then exit 1
//   empty             exit 0 without creating the output
//   zero              exit 0 after creating an empty output
//   garbage           exit 0 after writing an output that is neither WAV nor container nor samples
//   truncated         exit 0 after writing the first half of the output (a WAV header that claims more)
// TV_STANDIN_DELAY_MS makes any mode wait that long first, as a slow codec would.
//   hang              sleep TV_STANDIN_HANG_SECONDS (default 3600) without reading or writing, then exit 1
// A command line the program would not take exits with 2.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#ifndef TV_STANDIN_ROLE
#error "TV_STANDIN_ROLE names the program this build stands in for"
#endif

namespace {

const std::string kRole = TV_STANDIN_ROLE;
using Bytes = std::vector<unsigned char>;

std::string logPath;

void record(const std::string& line) {
  if (logPath.empty()) return;
  if (FILE* f = std::fopen(logPath.c_str(), "ab")) {
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }
}

int finish(int code, const std::string& why = {}) {
  if (!why.empty()) std::fprintf(stderr, "%s: %s\n", kRole.c_str(), why.c_str());
  record("exit " + std::to_string(code));
  return code;
}

std::string envOrEmpty(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return s;
}

bool readFile(const std::string& path, Bytes& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

void recordInput(const Bytes& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a, 64 bits
  for (unsigned char b : bytes) h = (h ^ b) * 0x100000001b3ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  record("input-bytes " + std::to_string(bytes.size()));
  record(std::string("input-fnv1a64 ") + hex);
}

uint32_t le(const unsigned char* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
void putLe(Bytes& b, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

struct Pcm {
  uint32_t rate = 0;
  unsigned channels = 0, bits = 0;
  Bytes samples;
};

bool startsWith(const Bytes& b, const char* text) {
  size_t n = std::strlen(text);
  return b.size() >= n && std::memcmp(b.data(), text, n) == 0;
}

// A WAV file's format and data chunk; false when it is not a readable WAV file.
bool parseWav(const Bytes& b, Pcm& pcm) {
  if (b.size() < 12 || !startsWith(b, "RIFF") || std::memcmp(b.data() + 8, "WAVE", 4) != 0) return false;
  bool haveFormat = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = le(&b[at + 4], 4);
    const size_t body = at + 8;
    if (std::memcmp(&b[at], "fmt ", 4) == 0 && size >= 16 && body + 16 <= b.size()) {
      pcm.channels = le(&b[body + 2], 2);
      pcm.rate = le(&b[body + 4], 4);
      pcm.bits = le(&b[body + 14], 2);
      haveFormat = le(&b[body], 2) == 1;
    } else if (std::memcmp(&b[at], "data", 4) == 0) {
      const size_t end = size > b.size() - body ? b.size() : body + size;
      pcm.samples.assign(b.begin() + static_cast<long>(body), b.begin() + static_cast<long>(end));
      return haveFormat;
    }
    if (size > b.size() - body) break;
    at = body + size + (size & 1);
  }
  return false;
}

bool parseContainer(const Bytes& b, Pcm& pcm) {
  if (b.size() < 12 || !startsWith(b, "TVSI")) return false;
  pcm.rate = le(&b[4], 4);
  pcm.channels = le(&b[8], 2);
  pcm.bits = le(&b[10], 2);
  pcm.samples.assign(b.begin() + 12, b.end());
  return pcm.bits == 16 && pcm.channels > 0;
}

Bytes container(uint32_t rate, unsigned channels, const Bytes& samples) {
  Bytes b = {'T', 'V', 'S', 'I'};
  putLe(b, rate, 4);
  putLe(b, channels, 2);
  putLe(b, 16, 2);
  b.insert(b.end(), samples.begin(), samples.end());
  return b;
}

Bytes wavFile(const Pcm& pcm) {
  Bytes b = {'R', 'I', 'F', 'F'};
  putLe(b, static_cast<uint32_t>(36 + pcm.samples.size()), 4);
  for (char c : std::string("WAVEfmt ")) b.push_back(static_cast<unsigned char>(c));
  putLe(b, 16, 4);
  putLe(b, 1, 2);
  putLe(b, pcm.channels, 2);
  putLe(b, pcm.rate, 4);
  putLe(b, pcm.rate * pcm.channels * 2, 4);
  putLe(b, pcm.channels * 2, 2);
  putLe(b, 16, 2);
  for (char c : std::string("data")) b.push_back(static_cast<unsigned char>(c));
  putLe(b, static_cast<uint32_t>(pcm.samples.size()), 4);
  b.insert(b.end(), pcm.samples.begin(), pcm.samples.end());
  return b;
}

// The mode a source file asks for ("TVSTANDIN-fail…"), or "".
std::string modeInFile(const Bytes& b) {
  static const char kTag[] = "TVSTANDIN-";
  if (!startsWith(b, kTag)) return "";
  std::string mode;
  for (size_t i = sizeof kTag - 1; i < b.size() && b[i] != '\n' && b[i] != '\r'; ++i) mode += static_cast<char>(b[i]);
  return mode;
}

// What the arguments name: the input (a file, or "-" for standard input) and the output, plus the
// encoder's format.
struct Request {
  std::string input, output;
  long channels = 0, rate = 0;
};

bool isNumber(const std::string& s, long& v) {
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return !s.empty() && *end == '\0';
}

// Returns "" when the arguments are those the program takes, else what is wrong.
std::string parseArguments(const std::vector<std::string>& a, Request& r) {
  const size_t n = a.size();
  if (kRole == "aacdec") {  // -d -o out in
    for (size_t i = 0; i < n; ++i) {
      if (a[i] == "-d") continue;
      if (a[i] == "-o" && i + 1 < n) r.output = a[++i];
      else if (!a[i].empty() && a[i][0] != '-' && r.input.empty()) r.input = a[i];
      else return "unexpected argument \"" + a[i] + "\"";
    }
  } else if (kRole == "aacenc") {  // -C ch -R rate [-b n|-q n] [--mpeg-vers 2] [--no-tns] [-X] - -o out
    bool bitrate = false, quality = false;
    for (size_t i = 0; i < n; ++i) {
      long v = 0;
      const bool hasValue = i + 1 < n;
      if (a[i] == "-C" && hasValue && isNumber(a[i + 1], v) && v >= 1 && v <= 2) r.channels = v, ++i;
      else if (a[i] == "-R" && hasValue && isNumber(a[i + 1], v) && v >= 1000) r.rate = v, ++i;
      else if (a[i] == "-b" && hasValue && isNumber(a[i + 1], v) && v > 0) bitrate = true, ++i;
      else if (a[i] == "-q" && hasValue && isNumber(a[i + 1], v) && v > 0) quality = true, ++i;
      else if (a[i] == "--mpeg-vers" && hasValue && (a[i + 1] == "2" || a[i + 1] == "4")) ++i;
      else if (a[i] == "--no-tns" || a[i] == "-X") continue;
      else if (a[i] == "-o" && hasValue) r.output = a[++i];
      else if (a[i] == "-" && r.input.empty()) r.input = "-";
      else return "unexpected argument \"" + a[i] + "\"";
    }
    if (bitrate && quality) return "both -b and -q";
    if (r.channels == 0 || r.rate == 0 || r.input != "-") return "needs -C, -R and - (standard input)";
  } else if (kRole == "amrenc") {  // MODE in.wav out
    static const char* kModes[] = {"MR475", "MR515", "MR59", "MR67", "MR74", "MR795", "MR102", "MR122"};
    if (n != 3) return "needs MODE input.wav output";
    bool known = false;
    for (const char* m : kModes) known = known || a[0] == m;
    if (!known) return "unknown mode \"" + a[0] + "\"";
    r.input = a[1];
    r.output = a[2];
  } else if (kRole == "shndec") {  // -x in out
    if (n != 3 || a[0] != "-x") return "needs -x input output";
    r.input = a[1];
    r.output = a[2];
  } else if (kRole == "actdec" || kRole == "amrdec") {  // in out
    if (n != 2) return "needs input output";
    r.input = a[0];
    r.output = a[1];
  } else {
    return "unknown program";
  }
  if (r.output.empty() || r.input.empty()) return "needs an input and an output";
  return "";
}

Bytes readStandardInput() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  Bytes bytes;
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, stdin)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  Request request;
  const std::string wrong = parseArguments(args, request);
  logPath = envOrEmpty("TV_STANDIN_LOG");
  if (logPath.empty() && !request.output.empty()) logPath = request.output + ".standin.log";
  record("program " + kRole);
#ifdef _WIN32
  record(std::string("commandline ") + GetCommandLineA());
#endif
  for (const std::string& a : args) record("arg " + a);
  if (!wrong.empty()) return finish(2, wrong);

  std::string mode = envOrEmpty("TV_STANDIN_MODE_" + upper(kRole));
  if (mode.empty()) mode = envOrEmpty("TV_STANDIN_MODE");
  Bytes input;
  const bool fromPipe = request.input == "-";
  if (!fromPipe && mode.empty()) {
    if (!readFile(request.input, input)) return finish(1, "cannot read " + request.input);
    mode = modeInFile(input);
  }
  if (mode.empty()) mode = "ok";
  record("mode " + mode);

  const std::string delay = envOrEmpty("TV_STANDIN_DELAY_MS");
  if (!delay.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(delay.c_str())));
  if (mode == "fail") return finish(1, "failing as asked");
  if (mode == "hang") {
    const std::string s = envOrEmpty("TV_STANDIN_HANG_SECONDS");
    std::this_thread::sleep_for(std::chrono::seconds(s.empty() ? 3600 : std::atol(s.c_str())));
    return finish(1, "hung as asked");
  }
  if (fromPipe) input = readStandardInput();
  else if (input.empty() && !readFile(request.input, input)) return finish(1, "cannot read " + request.input);
  recordInput(input);
  if (mode == "empty") return finish(0);
  if (mode == "zero") return writeFile(request.output, {}) ? finish(0) : finish(1, "cannot write");
  if (mode == "garbage") {
    const std::string text = "not audio\n";
    return writeFile(request.output, Bytes(text.begin(), text.end())) ? finish(0) : finish(1, "cannot write");
  }
  if (mode != "ok" && mode != "fail-after-output" && mode != "truncated")
    return finish(2, "unknown mode \"" + mode + "\"");

  Bytes output;
  Pcm pcm;
  if (kRole == "aacenc") {
    output = container(static_cast<uint32_t>(request.rate), static_cast<unsigned>(request.channels), input);
  } else if (kRole == "amrenc") {
    if (!parseWav(input, pcm) || pcm.rate != 8000 || pcm.channels != 1 || pcm.bits != 16)
      return finish(1, "the input must be a 16-bit 8000 Hz mono WAV file");
    output = container(8000, 1, pcm.samples);
  } else if (kRole == "amrdec") {
    if (!parseContainer(input, pcm) && !parseWav(input, pcm)) return finish(1, "not a stand-in or WAV file");
    output = pcm.samples;
  } else if (startsWith(input, "RIFF")) {
    output = input;  // a WAV file under another extension
  } else {
    if (!parseContainer(input, pcm)) return finish(1, "not a stand-in or WAV file");
    output = wavFile(pcm);
  }
  if (mode == "truncated") output.resize(output.size() / 2);
  if (!writeFile(request.output, output)) return finish(1, "cannot write " + request.output);
  return mode == "fail-after-output" ? finish(1, "failing after the output as asked") : finish(0);
}
