// tv_test_child: a small program the process tests start in place of a codec program, built for
// both platforms so the same cases run natively and under Wine.
//   copy OUT [CODE]           copies its standard input to OUT, exits with CODE (0)
//   write OUT BYTES [CODE]    writes BYTES bytes to OUT without reading its input, exits with CODE
//   exit CODE                 exits with CODE at once
//   sleep MS [PIDFILE]        writes its process id to PIDFILE (when given), then sleeps MS ms
//                             without reading its input, exits with 0
//   args OUT ARG...           writes each argument it was given to OUT, one per line
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace {

int code(int argc, char** argv, int index) { return index < argc ? std::atoi(argv[index]) : 0; }

int currentProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return static_cast<int>(getpid());
#endif
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  if (argc < 2) return 100;
  const std::string command = argv[1];
  if (command == "copy" && argc >= 3) {
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 101;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) std::fwrite(buffer, 1, n, out);
    std::fclose(out);
    return code(argc, argv, 3);
  }
  if (command == "write" && argc >= 4) {
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 101;
    for (long i = 0, n = std::atol(argv[3]); i < n; ++i) std::fputc('x', out);
    std::fclose(out);
    return code(argc, argv, 4);
  }
  if (command == "exit") return code(argc, argv, 2);
  if (command == "sleep" && argc >= 3) {
    if (argc >= 4) {
      std::FILE* out = std::fopen(argv[3], "wb");
      if (!out) return 101;
      std::fprintf(out, "%d", currentProcessId());
      std::fclose(out);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atol(argv[2])));
    return 0;
  }
  if (command == "args" && argc >= 3) {
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 101;
    for (int i = 3; i < argc; ++i) std::fprintf(out, "%s\n", argv[i]);
    std::fclose(out);
    return 0;
  }
  return 100;
}
