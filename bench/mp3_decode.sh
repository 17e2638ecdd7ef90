#!/usr/bin/env bash
# Times MP3 decoding by `trelvox-cli convert x.mp3 out.wav` against ffmpeg on the same 10-minute
# stereo 44.1 kHz 128 kbit/s file in the same run (/usr/bin/time -v, median of the runs). The
# reference is `ffmpeg -i x.mp3 -f s16le -y /dev/null`; since trelvox-cli also writes a WAV file
# (through the copy loop and its peak limiter), ffmpeg writing the same WAV is timed as well.
# Prints the wall times, the ratios (ours / ffmpeg) and the peak memory of each.
# Usage: bench/mp3_decode.sh [path/to/trelvox-cli] [runs] [minutes]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$root/build/native/trelvox-cli}"
runs="${2:-3}"
minutes="${3:-10}"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
[ -x "$cli" ] || { echo "trelvox-cli not found at $cli (build first)"; exit 2; }
for tool in sox lame ffmpeg /usr/bin/time; do command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 2; }; done

mp3="$work/in-${minutes}min.mp3"
if [ ! -f "$mp3" ]; then
  # Music-like content: a sweep on one channel and pink noise on the other, joint stereo.
  sox -D -n -r 44100 -c 2 -b 16 "$work/in-mp3-src.wav" synth $((minutes * 60)) sine 200-6000 pinknoise vol 0.6
  lame --quiet -b 128 "$work/in-mp3-src.wav" "$mp3"
  rm -f "$work/in-mp3-src.wav"
fi

measure() {  # command… → "median-seconds peak-KiB" over $runs runs
  local times=() rss=0
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1
    read -r t m < <(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
                                /Maximum resident set size/ { m = $2 }
                                END { printf "%.2f %d\n", s, m }' "$work/time.txt")
    times+=("$t")
    ((m > rss)) && rss=$m
  done
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")" "$rss"
}

read -r ours ours_rss < <(measure "$cli" convert "$mp3" "$work/out-trelvox.wav")
read -r ff ff_rss < <(measure ffmpeg -v error -i "$mp3" -f s16le -y /dev/null)
read -r ffwav ffwav_rss < <(measure ffmpeg -v error -i "$mp3" -y "$work/out-ffmpeg.wav")
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
printf '%d min MP3, 128 kbit/s stereo:\n' "$minutes"
printf '  trelvox-cli convert → WAV   %6.2f s  peak %7d KiB\n' "$ours" "$ours_rss"
printf '  ffmpeg → /dev/null          %6.2f s  peak %7d KiB  ratio %s\n' "$ff" "$ff_rss" "$(ratio "$ours" "$ff")"
printf '  ffmpeg → WAV                %6.2f s  peak %7d KiB  ratio %s\n' "$ffwav" "$ffwav_rss" "$(ratio "$ours" "$ffwav")"
rm -f "$work/out-trelvox.wav" "$work/out-ffmpeg.wav"
