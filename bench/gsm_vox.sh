#!/usr/bin/env bash
# Times GSM 06.10 and Dialogic ADPCM encoding and decoding by `trelvox-cli convert` against sox on
# the same 8 kHz mono input in the same run (one run each, /usr/bin/time -v). Prints the wall
# times, the ratio (ours / sox) and the peak memory of both.
# Usage: bench/gsm_vox.sh [path/to/trelvox-cli] [minutes of audio]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$root/build/native/trelvox-cli}"
minutes="${2:-30}"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
[ -x "$cli" ] || { echo "trelvox-cli not found at $cli (build first)"; exit 2; }
for tool in sox /usr/bin/time; do command -v "$tool" >/dev/null || { echo "$tool is missing"; exit 2; }; done

measure() {  # command… → "seconds peak-KiB"
  /usr/bin/time -v -o "$work/time.txt" "$@" >/dev/null 2>&1
  awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i] }
              /Maximum resident set size/ { m = $2 }
              END { printf "%.2f %d\n", s, m }' "$work/time.txt"
}

row() {  # label, our command (as a string), sox command (as a string)
  local label="$1" ours theirs ours_rss theirs_rss ratio
  read -r ours ours_rss < <(measure bash -c "$2")
  read -r theirs theirs_rss < <(measure bash -c "$3")
  ratio="$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
  printf '%-16s trelvox-cli %7.2f s (peak %7d KiB)   sox %7.2f s (peak %7d KiB)   ratio %s\n' \
    "$label" "$ours" "$ours_rss" "$theirs" "$theirs_rss" "$ratio"
}

in="$work/speechband-${minutes}min.wav"
[ -f "$in" ] || sox -D -n -r 8000 -c 1 -b 16 "$in" synth $((minutes * 60)) pinknoise sine 300-3000 remix - gain -12
echo "input: $minutes min of 8 kHz mono 16-bit"

row "GSM encode" "'$cli' convert '$in' '$work/ours.gsm'" "sox -D '$in' '$work/sox.gsm'"
row "GSM decode" "'$cli' convert '$work/sox.gsm' '$work/ours-gsm.wav'" "sox -D -t gsm '$work/sox.gsm' '$work/sox-gsm.wav'"
row "Dialogic encode" "'$cli' convert '$in' '$work/ours.vox' --codec 0" "sox -D '$in' -t vox '$work/sox.vox'"
row "Dialogic decode" "'$cli' convert '$work/sox.vox' '$work/ours-vox.wav' --in-codec 0 --in-rate 8000" \
  "sox -D -t vox -r 8000 -c 1 '$work/sox.vox' '$work/sox-vox.wav'"
rm -f "$work"/ours.gsm "$work"/sox.gsm "$work"/ours-gsm.wav "$work"/sox-gsm.wav "$work"/ours.vox "$work"/sox.vox \
  "$work"/ours-vox.wav "$work"/sox-vox.wav "$work/time.txt"
