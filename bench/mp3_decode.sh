#!/usr/bin/env bash
# Times MP3 decoding to a 16-bit WAV file against mpg123 and ffmpeg on the same 10-minute stereo
# 44.1 kHz 192 kbit/s file in the same run (/usr/bin/time -v, median of the runs):
#   - the reader alone: `tv_decode_to_wav x.mp3 out.wav` (reader → WAV writer, nothing between);
#   - `trelvox-cli convert x.mp3 out.wav` (the command-line tool's whole path);
#   - `mpg123 -q -w out.wav x.mp3` and `ffmpeg -i x.mp3 out.wav`.
# Prints wall and CPU (user + system) seconds, the ratios against mpg123 and ffmpeg, and the peak
# memory of each. On a shared machine the CPU ratio is the steadier figure.
# Usage: bench/mp3_decode.sh [build folder] [runs] [minutes]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/native}"
runs="${2:-3}"
minutes="${3:-10}"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
decoder="$build/tv_decode_to_wav"
cli="$build/trelvox-cli"
for exe in "$decoder" "$cli"; do
  [ -x "$exe" ] || { echo "$exe not found (build the targets tv_decode_to_wav and trelvox-cli first)"; exit 2; }
done
for tool in sox lame mpg123 ffmpeg /usr/bin/time; do command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 2; }; done

mp3="$work/in-${minutes}min-192.mp3"
if [ ! -f "$mp3" ]; then
  # Music-like content: a sweep on one channel and pink noise on the other, joint stereo.
  sox -D -n -r 44100 -c 2 -b 16 "$work/in-mp3-src.wav" synth $((minutes * 60)) sine 200-6000 pinknoise vol 0.6
  lame --quiet -b 192 "$work/in-mp3-src.wav" "$mp3"
  rm -f "$work/in-mp3-src.wav"
fi

measure() {  # command… → "median-wall median-cpu peak-KiB" over $runs runs
  local walls=() cpus=() rss=0
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1
    read -r w c m < <(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
                                  /User time/ { u = $2 } /System time/ { k = $2 }
                                  /Maximum resident set size/ { m = $2 }
                                  END { printf "%.2f %.2f %d\n", s, u + k, m }' "$work/time.txt")
    walls+=("$w")
    cpus+=("$c")
    ((m > rss)) && rss=$m
  done
  local mid=$(((runs + 1) / 2))
  printf '%s %s %s\n' "$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "${mid}p")" \
    "$(printf '%s\n' "${cpus[@]}" | sort -n | sed -n "${mid}p")" "$rss"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

read -r dec_w dec_c dec_m < <(measure "$decoder" "$mp3" "$work/out-reader.wav")
read -r cli_w cli_c cli_m < <(measure "$cli" convert "$mp3" "$work/out-cli.wav")
read -r mpg_w mpg_c mpg_m < <(measure mpg123 -q -w "$work/out-mpg123.wav" "$mp3")
read -r ff_w ff_c ff_m < <(measure ffmpeg -v error -y -i "$mp3" "$work/out-ffmpeg.wav")

printf '%d min MP3, 192 kbit/s stereo → 16-bit WAV (median of %d runs)\n' "$minutes" "$runs"
printf '  %-26s %7s %7s %10s   %s\n' "" "wall s" "CPU s" "peak KiB" "CPU ratio vs mpg123 / ffmpeg (wall)"
row() {  # name wall cpu rss
  printf '  %-26s %7.2f %7.2f %10d   %s / %s  (%s / %s)\n' "$1" "$2" "$3" "$4" "$(ratio "$3" "$mpg_c")" \
    "$(ratio "$3" "$ff_c")" "$(ratio "$2" "$mpg_w")" "$(ratio "$2" "$ff_w")"
}
row "reader alone" "$dec_w" "$dec_c" "$dec_m"
row "trelvox-cli convert" "$cli_w" "$cli_c" "$cli_m"
row "mpg123 -w" "$mpg_w" "$mpg_c" "$mpg_m"
row "ffmpeg to WAV" "$ff_w" "$ff_c" "$ff_m"
rm -f "$work"/out-*.wav
