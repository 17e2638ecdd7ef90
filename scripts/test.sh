#!/usr/bin/env bash
# Sets up and runs every test: native unit and interoperability tests, the same unit tests under
# AddressSanitizer/UndefinedBehaviorSanitizer, the cross-built tests under Wine (with Xvfb for the
# windowed ones), and a short run of every fuzz target.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# Every tier adds to one tally; the last line of the run is "N passed, N failed" over all of them.
# A step that stops the run early (a build that fails) counts as one failure.
passed=0
failed=0
# The full run: scripts/setup-deps.sh installs every reference tool and this script starts the
# sound server, so a test that finds one missing fails instead of skipping (tests/support/Ci.h).
# CI=false (or 0, no) in the caller's environment makes a local run that may skip.
export CI="${CI:-true}"
summary_printed=0
xvfb_pid=""
print_summary() {
  [ "$summary_printed" -eq 1 ] && return
  summary_printed=1
  echo "$passed passed, $failed failed"
}
on_exit() {
  local status=$?
  if command -v wineserver >/dev/null 2>&1; then wineserver -k >/dev/null 2>&1 || true; fi
  declare -F sound_server_stop >/dev/null && sound_server_stop
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  if [ "$summary_printed" -eq 0 ] && [ "$status" -ne 0 ]; then failed=$((failed + 1)); fi
  print_summary
  exit "$status"
}
trap on_exit EXIT
# Runs ctest with the given arguments and adds its counts ("x% tests passed, F tests failed out of T").
run_ctest() {
  local log
  log="$(mktemp)"
  ctest "$@" 2>&1 | tee "$log" || true
  local line total fail
  line="$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n1 || true)"
  rm -f "$log"
  if [ -z "$line" ]; then
    failed=$((failed + 1))  # ctest found nothing to run or could not run
    return
  fi
  fail="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")"
  total="$(sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\2/' <<<"$line")"
  passed=$((passed + total - fail))
  failed=$((failed + fail))
}

# First, before anything is installed or built: a layer broken is found in a second.
echo "== layers: each library includes only what it links"
if python3 "$root/scripts/check-layers.py"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi

"$root/scripts/setup-deps.sh"
# The codec programs the Wine tests register as components (cached outside the tree).
"$root/scripts/build-codecs.sh" >/dev/null

jobs="$(nproc)"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
# A compiler cache, where one is installed, makes a second run rebuild only what changed.
if command -v ccache >/dev/null; then
  generator+=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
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
run_ctest --test-dir build/native --output-on-failure -j"$jobs"

echo "== sanitizer tests"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_ctest --test-dir build/native-asan --output-on-failure -j"$jobs" -E interop

echo "== Windows tests under Wine"
source "$root/scripts/wine-env.sh"
source "$root/scripts/sound-server.sh"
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
run_ctest --test-dir build/win32 --output-on-failure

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
# Every fuzz/*_fuzz.cpp must have given a target: one that is missing (or a glob that matched
# nothing) is a failure, never an empty pass.
fuzz_missing=0
for src in fuzz/*_fuzz.cpp; do
  if [ ! -x "build/fuzz/fuzz/tv_$(basename "$src" .cpp)" ]; then
    echo "fuzz target for $src was not built"
    fuzz_missing=$((fuzz_missing + 1))
  fi
done
fuzz_sources="$(ls fuzz/*_fuzz.cpp 2>/dev/null | wc -l)"
if [ "$fuzz_sources" -eq 0 ]; then
  echo "no fuzz targets found under fuzz/"
  fuzz_missing=$((fuzz_missing + 1))
fi
for fuzzer in build/fuzz/fuzz/tv_*_fuzz; do
  [ -x "$fuzzer" ] || continue
  fuzz_one "$fuzzer" &
  running+=($!)
  if [ ${#running[@]} -ge "$jobs" ]; then
    wait "${running[0]}" || fuzz_failed=$((fuzz_failed + 1))
    running=("${running[@]:1}")
  fi
done
for pid in "${running[@]}"; do wait "$pid" || fuzz_failed=$((fuzz_failed + 1)); done
fuzz_total="$(ls build/fuzz/fuzz/tv_*_fuzz 2>/dev/null | wc -l)"
passed=$((passed + fuzz_total - fuzz_failed))
failed=$((failed + fuzz_failed + fuzz_missing))
status=0
[ "$failed" -eq 0 ] || status=1
print_summary
exit "$status"
