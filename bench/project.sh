#!/usr/bin/env bash
# Saves and reopens a project holding one hour of stereo audio (1.27 GB of samples) and times each
# beside `cp` of a file of the same size in the same run, after `sync`; peak memory from
# /usr/bin/time. Aim: each at most 1.3 × cp, peak memory under 64 MB.
# Usage: bench/project.sh [build folder] [seconds of audio, default 3600]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/native}"
seconds="${2:-3600}"
work="${TV_BENCH_DIR:-$root/build/bench}/project"
rm -rf "$work"
mkdir -p "$work/store-save" "$work/store-read"
cmake --build "$build" --target tv_project_bench >/dev/null
bench="$build/bench/tv_project_bench"

timed() {  # label, command…: prints "label seconds peak-KiB"
  local label="$1"; shift
  sync
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/out"
  read -r elapsed peak <"$work/time"
  local own; own="$(cat "$work/out")"
  echo "$label ${own:-$elapsed} $peak"
}

save="$(timed save "$bench" save "$work/store-save" "$work/p.tvp" "$seconds")"
size=$(stat -c %s "$work/p.tvp")
copy="$(timed cp cp "$work/p.tvp" "$work/copy.tvp")"
rm -f "$work/copy.tvp"
# The save puts its data on disk before it replaces the project (cp does not): for scale, cp with
# the same guarantee.
copysync="$(timed cp+sync sh -c 'cp "$1" "$2" && sync "$2"' sh "$work/p.tvp" "$work/copy.tvp")"
rm -f "$work/copy.tvp"
read_="$(timed read "$bench" read "$work/store-read" "$work/p.tvp")"
copy2="$(timed cp cp "$work/p.tvp" "$work/copy.tvp")"
rm -f "$work/copy.tvp"
printf '%-8s %10s %10s %8s\n' step seconds "peak KiB" "× cp"
for pair in "$save|$copy" "$read_|$copy2"; do
  ours="${pair%%|*}"; ref="${pair##*|}"
  set -- $ours; o_label=$1 o_s=$2 o_m=$3
  set -- $ref; r_s=$2 r_m=$3
  ratio=$(awk -v a="$o_s" -v b="$r_s" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
  printf '%-8s %10s %10s %8s\n' "$o_label" "$o_s" "$o_m" "$ratio"
  printf '%-8s %10s %10s\n' "  cp" "$r_s" "$r_m"
done
set -- $copysync
printf '%-8s %10s %10s\n' "  cp+sync" "$2" "$3"
echo "project file: $size bytes"
rm -rf "$work"
