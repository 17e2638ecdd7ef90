// Ogg Vorbis decoder for the tests: decodes an Ogg Vorbis file with libvorbisfile into a 16-bit
// PCM WAV file. It takes the options of vorbis-tools' oggdec that the editor sends ("-o out in")
// plus -Q; anything else is refused. Built by scripts/build-codecs.sh against Debian's libogg and
// libvorbis.
#include <vorbis/codec.h>
#include <vorbis/vorbisfile.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

int fail(const char* text, const std::string& detail = {}) {
  std::fprintf(stderr, "oggdec: %s%s%s\n", text, detail.empty() ? "" : ": ", detail.c_str());
  return 1;
}

void put16(unsigned char* p, unsigned v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char* p, uint32_t v) {
  put16(p, v & 0xFFFF);
  put16(p + 2, v >> 16);
}

// The 44-byte header of a 16-bit PCM WAV file holding `dataBytes` bytes of samples.
void wavHeader(unsigned char* h, int channels, long rate, uint32_t dataBytes) {
  const unsigned block = 2 * static_cast<unsigned>(channels);
  std::memcpy(h, "RIFF\0\0\0\0WAVEfmt ", 16);
  put32(h + 4, 36 + dataBytes);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, static_cast<unsigned>(channels));
  put32(h + 24, static_cast<uint32_t>(rate));
  put32(h + 28, static_cast<uint32_t>(rate) * block);
  put16(h + 32, block);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, dataBytes);
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "-o" || a == "--output") && i + 1 < argc) {
      output = argv[++i];
    } else if (a.rfind("--output=", 0) == 0) {
      output = a.substr(9);
    } else if (a == "-Q" || a == "--quiet") {
      quiet = true;
    } else if (a == "-V" || a == "--version") {
      std::printf("oggdec (Trelvox test decoder) %s\n", vorbis_version_string());
      return 0;
    } else if (a.empty() || a[0] != '-') {
      if (!input.empty()) return fail("more than one input", a);
      input = a;
    } else {
      return fail("unknown option", a);
    }
  }
  if (input.empty()) return fail("no input file");
  if (output.empty()) {
    const size_t dot = input.find_last_of('.');
    const size_t slash = input.find_last_of("/\\");
    output = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? input.substr(0, dot) : input) +
             ".wav";
  }

  OggVorbis_File file;
  if (ov_fopen(input.c_str(), &file) != 0) return fail("not an Ogg Vorbis file", input);
  const vorbis_info* info = ov_info(&file, -1);
  const int channels = info->channels;
  const long rate = info->rate;
  FILE* out = std::fopen(output.c_str(), "wb");
  if (!out) {
    ov_clear(&file);
    return fail("cannot create the output", output);
  }
  unsigned char header[44];
  wavHeader(header, channels, rate, 0);
  bool ok = std::fwrite(header, 1, sizeof header, out) == sizeof header;
  uint64_t dataBytes = 0;
  int code = 0;
  char buffer[16384];
  int section = 0;
  while (ok) {
    long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
    if (got == 0) break;
    if (got == OV_HOLE) continue;  // a gap in the stream: the samples around it are still good
    if (got < 0) {
      code = fail("corrupt stream", input);
      break;
    }
    const vorbis_info* now = ov_info(&file, section);
    if (now->channels != channels || now->rate != rate) {
      code = fail("chained streams of different formats are not supported", input);
      break;
    }
    ok = std::fwrite(buffer, 1, static_cast<size_t>(got), out) == static_cast<size_t>(got);
    dataBytes += static_cast<uint64_t>(got);
  }
  ov_clear(&file);
  if (ok && dataBytes > 0xFFFFFFFFull - 36) {
    code = fail("output too large for a WAV file", output);
  } else if (ok) {
    wavHeader(header, channels, rate, static_cast<uint32_t>(dataBytes));
    ok = std::fseek(out, 0, SEEK_SET) == 0 && std::fwrite(header, 1, sizeof header, out) == sizeof header;
  }
  if (std::fclose(out) != 0) ok = false;
  if (!ok && code == 0) code = fail("cannot write the output", output);
  if (code == 0 && !quiet) std::fprintf(stderr, "oggdec: wrote %s\n", output.c_str());
  return code;
}
