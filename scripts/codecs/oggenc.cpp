// Ogg Vorbis encoder program (oggenc.exe) that the editor runs for Save As Ogg, for users and tests
// alike: reads 16-bit little-endian PCM (raw, or a 16-bit PCM WAV) from a
// file or standard input and writes an Ogg Vorbis stream with libvorbis. It takes the options of
// vorbis-tools' oggenc that the editor sends (-C, -R, -q, -m, -M, --downmix, --discard-comments,
// -Q, -o) plus -r, -B, -b; anything else is refused, so a wrong command line fails loudly.
// Built by scripts/build-codecs.sh against Debian's libogg and libvorbis.
#include <vorbis/vorbisenc.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

struct Options {
  int channels = 2;
  long rate = 44100;
  bool raw = false;
  bool qualitySet = false;
  float quality = 3.0f;
  long nominal = -1, minimum = -1, maximum = -1;  // kbit/s
  bool downmix = false;
  bool quiet = false;
  std::string input, output;
};

int fail(const char* text, const std::string& detail = {}) {
  std::fprintf(stderr, "oggenc: %s%s%s\n", text, detail.empty() ? "" : ": ", detail.c_str());
  return 1;
}

bool number(const std::string& text, long& value) {
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0';
}

// Returns 0 when the arguments are understood, -1 when the program has nothing more to do, else
// the exit code.
int parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string value;
    auto takesValue = [&](const char* shortName, const char* longName) {
      std::string longEq = std::string(longName) + "=";
      if (a == shortName || a == longName) {
        if (i + 1 >= argc) return false;
        value = argv[++i];
        return true;
      }
      if (a.rfind(longEq, 0) == 0) {
        value = a.substr(longEq.size());
        return true;
      }
      return false;
    };
    long n = 0;
    if (a == "-" || a.empty() || a[0] != '-') {
      if (!o.input.empty()) return fail("more than one input", a);
      o.input = a;
    } else if (takesValue("-C", "--raw-chan")) {
      if (!number(value, n) || n < 1 || n > 2) return fail("bad channel count", value);
      o.channels = static_cast<int>(n);
      o.raw = true;
    } else if (takesValue("-R", "--raw-rate")) {
      if (!number(value, n) || n < 1000 || n > 200000) return fail("bad sample rate", value);
      o.rate = n;
      o.raw = true;
    } else if (takesValue("-B", "--raw-bits")) {
      if (value != "16") return fail("only 16-bit input is supported", value);
      o.raw = true;
    } else if (a == "-r" || a == "--raw") {
      o.raw = true;
    } else if (takesValue("-q", "--quality")) {
      char* end = nullptr;
      o.quality = std::strtof(value.c_str(), &end);
      if (value.empty() || *end != '\0' || o.quality < -1.0f || o.quality > 10.0f)
        return fail("bad quality", value);
      o.qualitySet = true;
    } else if (takesValue("-b", "--bitrate")) {
      if (!number(value, o.nominal) || o.nominal <= 0) return fail("bad bit rate", value);
    } else if (takesValue("-m", "--min-bitrate")) {
      if (!number(value, o.minimum) || o.minimum <= 0) return fail("bad minimum bit rate", value);
    } else if (takesValue("-M", "--max-bitrate")) {
      if (!number(value, o.maximum) || o.maximum <= 0) return fail("bad maximum bit rate", value);
    } else if (takesValue("-o", "--output")) {
      o.output = value;
    } else if (a == "--downmix") {
      o.downmix = true;
    } else if (a == "--discard-comments") {
      // Comments are copied only from tagged inputs, which this encoder does not read.
    } else if (a == "-Q" || a == "--quiet") {
      o.quiet = true;
    } else if (a == "-V" || a == "--version") {
      std::printf("oggenc (Trelvox test encoder) %s\n", vorbis_version_string());
      return -1;
    } else {
      return fail("unknown option", a);
    }
  }
  if (o.input.empty()) return fail("no input file");
  if (o.output.empty()) return fail("no output file (-o)");
  return 0;
}

uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool readExact(FILE* f, unsigned char* p, size_t n) { return std::fread(p, 1, n, f) == n; }

// Reads a WAV header after its first 12 bytes up to the data chunk; 16-bit PCM only.
int readWavHeader(FILE* in, Options& o) {
  unsigned char chunk[8];
  bool haveFormat = false;
  while (readExact(in, chunk, 8)) {
    uint32_t size = le32(chunk + 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      if (!haveFormat) return fail("WAV data before its format");
      return 0;
    }
    std::vector<unsigned char> body(size + (size & 1));
    if (!readExact(in, body.data(), body.size())) break;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      unsigned tag = body[0] | (body[1] << 8), bits = body[14] | (body[15] << 8);
      o.channels = body[2] | (body[3] << 8);
      o.rate = static_cast<long>(le32(body.data() + 4));
      if (tag != 1 || bits != 16 || o.channels < 1 || o.channels > 2)
        return fail("only 16-bit PCM WAV files of one or two channels are supported");
      haveFormat = true;
    }
  }
  return fail("truncated WAV header");
}

bool writePage(FILE* out, const ogg_page& page) {
  return std::fwrite(page.header, 1, page.header_len, out) == static_cast<size_t>(page.header_len) &&
         std::fwrite(page.body, 1, page.body_len, out) == static_cast<size_t>(page.body_len);
}

int encode(const Options& options, FILE* in, FILE* out) {
  const int inChannels = options.channels;
  const int outChannels = (options.downmix && inChannels == 2) ? 1 : inChannels;
  vorbis_info info;
  vorbis_info_init(&info);
  int status;
  if (options.qualitySet || (options.nominal < 0 && options.minimum < 0 && options.maximum < 0)) {
    status = vorbis_encode_setup_vbr(&info, outChannels, options.rate, options.quality / 10.0f);
    if (status == 0 && (options.minimum > 0 || options.maximum > 0)) {
      ovectl_ratemanage2_arg manage;
      vorbis_encode_ctl(&info, OV_ECTL_RATEMANAGE2_GET, &manage);
      manage.bitrate_limit_min_kbps = options.minimum > 0 ? options.minimum : 0;
      manage.bitrate_limit_max_kbps = options.maximum > 0 ? options.maximum : 0;
      manage.management_active = 1;
      status = vorbis_encode_ctl(&info, OV_ECTL_RATEMANAGE2_SET, &manage);
    }
  } else {
    status = vorbis_encode_setup_managed(&info, outChannels, options.rate,
                                         options.maximum > 0 ? options.maximum * 1000 : -1,
                                         options.nominal > 0 ? options.nominal * 1000 : -1,
                                         options.minimum > 0 ? options.minimum * 1000 : -1);
  }
  if (status == 0) status = vorbis_encode_setup_init(&info);
  if (status != 0) {
    vorbis_info_clear(&info);
    return fail("mode initialisation failed: invalid parameters for quality or bit rate");
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_block block;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  ogg_stream_init(&stream, std::rand());
  ogg_packet header, commentPacket, codePacket;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentPacket);
  ogg_stream_packetin(&stream, &codePacket);
  ogg_page page;
  bool ok = true;
  while (ok && ogg_stream_flush(&stream, &page) != 0) ok = writePage(out, page);

  const size_t frameBytes = 2 * static_cast<size_t>(inChannels);
  const size_t chunkFrames = 4096;
  std::vector<unsigned char> buffer(chunkFrames * frameBytes);
  bool end = false;
  while (ok && !end) {
    size_t got = std::fread(buffer.data(), 1, buffer.size(), in);
    size_t frames = got / frameBytes;
    if (got < buffer.size()) end = true;  // a partial last frame is dropped
    if (frames > 0) {
      float** pcm = vorbis_analysis_buffer(&dsp, static_cast<int>(frames));
      for (size_t f = 0; f < frames; ++f) {
        const unsigned char* p = buffer.data() + f * frameBytes;
        float s[2] = {0.0f, 0.0f};
        for (int c = 0; c < inChannels; ++c)
          s[c] = static_cast<int16_t>(p[2 * c] | (p[2 * c + 1] << 8)) / 32768.0f;
        if (outChannels < inChannels)
          pcm[0][f] = (s[0] + s[1]) * 0.5f;
        else
          for (int c = 0; c < outChannels; ++c) pcm[c][f] = s[c];
      }
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(frames));  // 0 frames marks the end
    if (end && frames > 0) vorbis_analysis_wrote(&dsp, 0);
    while (ok && vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (ok && vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ok && ogg_stream_pageout(&stream, &page) != 0) ok = writePage(out, page);
      }
    }
  }
  while (ok && ogg_stream_flush(&stream, &page) != 0) ok = writePage(out, page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  if (std::ferror(in)) return fail("cannot read the input");
  if (!ok) return fail("cannot write the output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int code = parse(argc, argv, options)) return code < 0 ? 0 : code;
  FILE* in = stdin;
  if (options.input == "-") {
#ifdef _WIN32
    _setmode(_fileno(stdin), _O_BINARY);
#endif
  } else if (!(in = std::fopen(options.input.c_str(), "rb"))) {
    return fail("cannot open the input", options.input);
  }
  // Without raw options the input must be a WAV file.
  if (!options.raw) {
    unsigned char head[12];
    if (!readExact(in, head, 12) || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
      return fail("input is not a WAV file; give -r, -C or -R for raw PCM");
    if (int code = readWavHeader(in, options)) return code;
  }
  FILE* out = std::fopen(options.output.c_str(), "wb");
  if (!out) return fail("cannot create the output", options.output);
  int code = encode(options, in, out);
  if (std::fclose(out) != 0 && code == 0) code = fail("cannot write the output", options.output);
  if (in != stdin) std::fclose(in);
  if (code == 0 && !options.quiet)
    std::fprintf(stderr, "oggenc: wrote %s\n", options.output.c_str());
  return code;
}
