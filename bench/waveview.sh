#!/usr/bin/env bash
# Times the waveform view on a 1-hour and a 10-hour stereo document in the block store: the full
# view (2048 columns), a zoom-in step and scrolls, with the bytes read, and the program's peak
# memory. Reference in the same run: sox measuring the peaks of a 1-hour stereo WAV (`sox … -n
# stat`), which has to read every sample, against the view's full 1-hour picture from peak files.
# Usage: bench/waveview.sh [build folder]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/native}"
bench="${TV_BENCH_DIR:-$root/build/bench}"
work="$bench/waveview"
cmake --build "$build" --target tv_waveview_bench >/dev/null
mkdir -p "$work"
out="$work/result.txt"
/usr/bin/time -f "tv_waveview_bench: %e s wall, peak %M KiB" -o "$work/time.txt" "$build/bench/tv_waveview_bench" "$work" | tee "$out"
cat "$work/time.txt"

in="$bench/in-60min.wav"  # shared with bench/convert.sh
[ -f "$in" ] || sox -D -n -r 44100 -c 2 -b 16 "$in" synth 3600 pinknoise sine 440 gain -6
sox "$in" -n stat 2>/dev/null || true  # warm the cache
/usr/bin/time -f "%e %M" -o "$work/sox.txt" sox "$in" -n stat 2>/dev/null
read -r sox_s sox_kib <"$work/sox.txt"
ours_ms="$(awk '$1 == "1" && $3 == "full" { print $5 }' "$out")"
awk -v o="$ours_ms" -v s="$sox_s" -v k="$sox_kib" 'BEGIN {
  printf "1 h full view %.2f ms from peak files; sox stat over the same hour %.2f s (peak %d KiB): %.0f times faster\n",
         o, s, k, (o > 0 ? s * 1000 / o : 0) }'
