#!/usr/bin/env bash
# Sets up and runs every test: native unit and interoperability tests, the same unit tests under
# AddressSanitizer/UndefinedBehaviorSanitizer, the cross-built tests under Wine (with Xvfb for the
# windowed ones), and a short run of every fuzz target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# First, before anything is installed or built: a layer broken is found in a second.
echo "== layers: each library includes only what it links"
python3 "$root/scripts/check-layers.py"

"$root/scripts/setup-deps.sh"
# The codec programs the Wine tests register as components (cached outside the tree).
"$root/scripts/build-codecs.sh" >/dev/null

jobs="$(nproc)"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
configure() {  # folder, cmake arguments…
  local dir="$1"; shift
  cmake -S . -B "$dir" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

echo "== build: native, sanitizers, win32, fuzz"
# Line tables are all a sanitizer report, a Wine backtrace or a failing test's stack needs (full
# debug information adds half again to every tree's compile and link time), and -O1 is the
# sanitizers' usual level.
configure build/native "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
cmake --build build/native -j"$jobs"
configure build/native-asan -DTV_SANITIZE=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
# Only what the sanitizer run executes: the unit tests (the interoperability tests run natively).
asan_targets=()
for dir in tests/*/; do
  name="$(basename "$dir")"
  case "$name" in interop|e2e|win32|support|data) continue ;; esac
  ls "$dir"*.cpp >/dev/null 2>&1 && asan_targets+=(--target "tv_${name}_tests")
done
cmake --build build/native-asan -j"$jobs" "${asan_targets[@]}"
configure build/win32 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
cmake --build build/win32 -j"$jobs"
CC=clang CXX=clang++ configure build/fuzz -DTV_FUZZ=ON
# The fuzz targets and the libraries they need, nothing else.
fuzz_targets=()
for src in fuzz/*_fuzz.cpp; do fuzz_targets+=(--target "tv_$(basename "$src" .cpp)"); done
cmake --build build/fuzz -j"$jobs" "${fuzz_targets[@]}"

echo "== native tests"
ctest --test-dir build/native --output-on-failure -j"$jobs"

echo "== sanitizer tests"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build/native-asan --output-on-failure -j"$jobs" -E interop

echo "== Windows tests under Wine"
source "$root/scripts/wine-env.sh"
source "$root/scripts/sound-server.sh"
xvfb_pid=""
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  sound_server_stop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  # A virtual screen on the first free display number (a stale lock of a killed server would make
  # a fixed number fail).
  displayfile="$(mktemp)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$displayfile")"
  rm -f "$displayfile"
  echo "Xvfb on $DISPLAY"
fi
# Wine's sound output and input go to a private PulseAudio server (captured into a file).
sound_server_start "$root/build/win32/sound"
"$root/scripts/wine-prefix.sh"
"$root/scripts/register-codecs.sh" "$root/build/win32/standins"
# A persistent server, started with its output away from ctest's pipes.
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1 || true
ctest --test-dir build/win32 --output-on-failure

echo "== fuzz smoke runs"
# One short run per target, as many at once as there are cores; any failure fails the run.
fuzz_one() {
  local fuzzer="$1" name corpus seeds
  name="$(basename "$fuzzer")"
  corpus="build/fuzz/corpus-$name"
  mkdir -p "$corpus"
  seeds="fuzz/seeds/${name#tv_}"
  seeds="${seeds%_fuzz}"
  [ -d "$seeds" ] || seeds=""
  if "$fuzzer" -max_total_time="${TV_FUZZ_SECONDS:-10}" -rss_limit_mb=1024 -timeout=10 "$corpus" $seeds \
    >"build/fuzz/$name.log" 2>&1; then
    echo "$name: clean ($(ls "$corpus" | wc -l) corpus entries)"
  else
    tail -40 "build/fuzz/$name.log"
    echo "fuzz target $name failed"
    return 1
  fi
}
fuzz_failed=0
running=()
for fuzzer in build/fuzz/fuzz/tv_*_fuzz; do
  [ -x "$fuzzer" ] || continue
  fuzz_one "$fuzzer" &
  running+=($!)
  if [ ${#running[@]} -ge "$jobs" ]; then
    wait "${running[0]}" || fuzz_failed=1
    running=("${running[@]:1}")
  fi
done
for pid in "${running[@]}"; do wait "$pid" || fuzz_failed=1; done
[ "$fuzz_failed" -eq 0 ] || exit 1
echo "== all tests passed"
