#!/usr/bin/env bash
# Times the editor's load of a WAV into the block store (what opening a document does, without the
# window: bench/store_bench.cpp) against `cp` of the same file, on a 10-minute and a 1-hour stereo
# 44.1 kHz 16-bit file, alternating the two in the same run with a `sync` before each (both write).
# Prints the median wall and CPU (user + system) seconds and the ratios ours / cp. The load writes
# twice the bytes cp does (int32 block files) plus the peak files.
# Usage: bench/open.sh [build folder] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/native}"
runs="${2:-5}"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
store_bench="$build/bench/tv_store_bench"
[ -x "$store_bench" ] || { echo "tv_store_bench not found in $build/bench (build first)"; exit 2; }

tmp="$work/open-time.txt"
run_once() {  # command… → "wall cpu"
  sync
  /usr/bin/time -f "%e %U %S" -o "$tmp" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 2; }
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$tmp"
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

printf '%-6s %9s %9s %9s %9s %7s %7s\n' file "load s" "load cpu" "cp s" "cp cpu" "wall ×" "cpu ×"
for minutes in ${TV_BENCH_MINUTES:-10 60}; do
  in="$work/in-${minutes}min.wav"
  [ -f "$in" ] || sox -D -n -r 44100 -c 2 -b 16 "$in" synth $((minutes * 60)) pinknoise sine 440 gain -6
  lw=() lc=() cw=() cc=()
  for ((i = 0; i < runs; i++)); do
    read -r w u < <(run_once "$store_bench" load "$in"); lw+=("$w"); lc+=("$u")
    read -r w u < <(run_once cp "$in" "$work/open-copy.wav"); cw+=("$w"); cc+=("$u")
    rm -f "$work/open-copy.wav"
  done
  l="$(median "${lw[@]}")" lu="$(median "${lc[@]}")" c="$(median "${cw[@]}")" cu="$(median "${cc[@]}")"
  printf '%-6s %9s %9s %9s %9s %7s %7s\n' "${minutes} min" "$l" "$lu" "$c" "$cu" "$(ratio "$l" "$c")" "$(ratio "$lu" "$cu")"
done
