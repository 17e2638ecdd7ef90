#!/usr/bin/env bash
# Times the waveform view on a 1-hour and a 10-hour stereo document in the block store: the full
# view (2048 columns), a zoom-in step and scrolls, with the bytes read; against it, one pass over
# every sample of the hour through the block reader (what drawing from samples would at least
# cost), and the program's peak memory.
# Usage: bench/waveview.sh [build folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/native}"
work="${TV_BENCH_DIR:-$root/build/bench}/waveview"
cmake --build "$build" --target tv_waveview_bench >/dev/null
mkdir -p "$work"
/usr/bin/time -f "tv_waveview_bench: %e s wall, peak %M KiB" "$build/bench/tv_waveview_bench" "$work"
