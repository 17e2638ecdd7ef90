#!/usr/bin/env bash
# Times the tempo and pitch effects against sox (and Rubber Band, when installed) on the same
# 2-minute stereo 44.1 kHz 16-bit file, in the same run, alternating the commands. Prints the median
# wall and CPU (user + system) seconds of each and the ratios ours / sox (aim ≤ 1.0); CPU time is
# the steadier figure on a shared machine. Then prints the quality measures of the three
# (bench/stretch_quality.py).
# Usage: bench/stretch.sh [path/to/trelvox-cli] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$root/build/native/trelvox-cli}"
runs="${2:-5}"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
[ -x "$cli" ] || { echo "trelvox-cli not found at $cli (build first)"; exit 2; }
command -v sox >/dev/null || { echo "sox is needed"; exit 2; }
rb="$(command -v rubberband || true)"

in="$work/in-2min.wav"
[ -f "$in" ] || sox -D -n -r 44100 -c 2 -b 16 "$in" synth 120 pinknoise sine 440 gain -9

tmp="$work/stretch-time.txt"
run_once() {  # command… → "wall cpu"
  /usr/bin/time -f "%e %U %S" -o "$tmp" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 2; }
  awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$tmp"
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# name | our arguments | sox effect | Rubber Band arguments
cases=(
  "tempo 80|tempo ConstPitchSpeed=80|tempo 0.8|-T 0.8"
  "tempo 150|tempo ConstPitchSpeed=150|tempo 1.5|-T 1.5"
  "pitch 150|pitch ConstSpeedPitch=150|pitch 702|-f 1.5"
)
printf '%-10s %9s %9s %9s %9s %7s %7s %9s %9s\n' change "ours s" "ours cpu" "sox s" "sox cpu" "wall ×" "cpu ×" "rb s" "rb cpu"
for c in "${cases[@]}"; do
  IFS='|' read -r name ours theirs rbargs <<<"$c"
  ow=() oc=() sw=() sc=() rw=() rc=()
  for ((i = 0; i < runs; i++)); do
    sync
    # shellcheck disable=SC2086
    read -r w u < <(run_once "$cli" effect "$in" "$work/out-ours.wav" $ours); ow+=("$w"); oc+=("$u")
    sync
    # shellcheck disable=SC2086
    read -r w u < <(run_once sox -D "$in" "$work/out-sox.wav" $theirs); sw+=("$w"); sc+=("$u")
    if [ -n "$rb" ]; then
      sync
      # shellcheck disable=SC2086
      read -r w u < <(run_once "$rb" -q $rbargs "$in" "$work/out-rb.wav"); rw+=("$w"); rc+=("$u")
    fi
  done
  o="$(median "${ow[@]}")" ou="$(median "${oc[@]}")" s="$(median "${sw[@]}")" su="$(median "${sc[@]}")"
  r="-" ru="-"
  [ -n "$rb" ] && r="$(median "${rw[@]}")" ru="$(median "${rc[@]}")"
  printf '%-10s %9s %9s %9s %9s %7s %7s %9s %9s\n' "$name" "$o" "$ou" "$s" "$su" "$(ratio "$o" "$s")" "$(ratio "$ou" "$su")" "$r" "$ru"
done
rm -f "$work/out-ours.wav" "$work/out-sox.wav" "$work/out-rb.wav"
echo
python3 "$root/bench/stretch_quality.py" "$cli" "$work"
