#!/usr/bin/env bash
# Times the edit commands and undo/redo on 1-hour and 10-hour stereo documents of many segments
# (bench/edits.cpp). Nothing here reads or writes audio beyond the one minute of noise the
# documents are made of, so every row should stay far below a millisecond at either length.
# For scale, the same run times sox cutting a range out of a 10-minute WAV (which copies audio).
# Usage: bench/edits.sh [build folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/native}"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
cmake --build "$build" --target tv_bench_edits >/dev/null
"$build/bench/tv_bench_edits" "$work/edits-store"
in="$work/in-10min.wav"
[ -f "$in" ] || sox -D -n -r 44100 -c 2 -b 16 "$in" synth 600 pinknoise gain -6
/usr/bin/time -f "sox cutting 30 s out of a 10-minute WAV: %e s (peak %M KiB)" \
  sox -D "$in" "$work/out-sox.wav" trim 0 200 : trim 30 >/dev/null
rm -f "$work/out-sox.wav"
