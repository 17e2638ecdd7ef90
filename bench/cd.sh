#!/usr/bin/env bash
# Ripping a 74-minute simulated disc (CUE/BIN of 18 tracks of noise) into documents — table of
# contents, double-buffered READ CD through the simulated drive, block and peak files — against
# `sox -t raw … out.wav` converting the same BIN to a WAV file, in the same run. The rip is bounded
# by the copy, not by the code: aim ≤ 1.5×.
# Usage: bench/cd.sh [build folder] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/native}"
runs="${2:-3}"
bench="$build/bench/tv_cd_bench"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
[ -x "$bench" ] || { echo "build tv_cd_bench first"; exit 2; }
command -v sox >/dev/null || { echo "sox is needed"; exit 2; }

cue="$work/cd-74min.cue" bin="$work/cd-74min.bin"
sectors=$((74 * 60 * 75))
if [ ! -f "$bin" ] || [ "$(stat -c %s "$bin")" -ne $((sectors * 2352)) ]; then
  sox -D -R -r 44100 -c 2 -n -r 44100 -c 2 -b 16 -e signed -t raw "$bin" synth "$((sectors * 588))s" whitenoise gain -3
  { echo 'FILE "cd-74min.bin" BINARY'
    for i in $(seq 0 17); do
      at=$((i * sectors / 18))
      printf '  TRACK %02d AUDIO\n    INDEX 01 %02d:%02d:%02d\n' $((i + 1)) $((at / 4500)) $((at / 75 % 60)) $((at % 75))
    done; } > "$cue"
fi

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
tmp="$work/time.txt"
wall() { /usr/bin/time -f "%e" -o "$tmp" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 2; }; cat "$tmp"; }

ours=() theirs=()
for ((i = 0; i < runs; i++)); do
  ours+=("$(wall "$bench" "$cue")")
  theirs+=("$(wall sox -t raw -r 44100 -e signed -b 16 -c 2 -L "$bin" "$work/cd-74min-sox.wav")")
done
rm -f "$work/cd-74min-sox.wav"
o="$(median "${ours[@]}")" t="$(median "${theirs[@]}")"
echo "rip 74 min to documents: ${o} s, sox BIN → WAV: ${t} s, ratio $(awk -v a="$o" -v b="$t" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }') (aim ≤ 1.5)"
