#!/usr/bin/env bash
# What reading tags adds to opening a file: `trelvox-cli convert` (which opens the input, reads
# its tags and writes them into the output) of a one-hour WAV and MP3, tagged against the same
# audio untagged; aim: ratio ≤ 1.01. In the same run, reading the tags alone (`trelvox-cli tags`)
# against exiftool (WAV) and id3v2 -l (MP3) on the same tagged files.
# Usage: bench/tags.sh [build folder] [runs] [minutes of audio]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/native}"
runs="${2:-3}"
minutes="${3:-60}"
cli="$build/trelvox-cli"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
[ -x "$cli" ] || { echo "build trelvox-cli first"; exit 2; }
for tool in sox lame exiftool id3v2; do command -v "$tool" >/dev/null || { echo "$tool is needed"; exit 2; }; done

wav="$work/tags-${minutes}m.wav" mp3="$work/tags-${minutes}m.mp3"
[ -f "$wav" ] || sox -D -R -n -r 44100 -c 2 -b 16 "$wav" synth "$((minutes * 60))" pinknoise gain -6
[ -f "$mp3" ] || lame --quiet -b 128 "$wav" "$mp3"
tags=(TITLE="Une heure" ARTIST=Artiste ALBUM=Album GENRE=Jazz TRACKNUMBER=7 DATE=2024 COMMENT=Remarque)
for f in "$wav" "$mp3"; do
  ext="${f##*.}"
  cp "$f" "$work/plain.$ext"
  cp "$f" "$work/tagged.$ext"
  "$cli" tags "$work/tagged.$ext" "${tags[@]}"
done

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }'; }
tmp="$work/time.txt"
wall() { /usr/bin/time -f "%e" -o "$tmp" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 2; }; cat "$tmp"; }

for ext in wav mp3; do
  plain=() tagged=() ours=() theirs=()
  for ((i = 0; i < runs; i++)); do
    plain+=("$(wall "$cli" convert "$work/plain.$ext" "$work/out-plain.wav")")
    tagged+=("$(wall "$cli" convert "$work/tagged.$ext" "$work/out-tagged.wav")")
    ours+=("$(wall "$cli" tags "$work/tagged.$ext")")
    if [ "$ext" = wav ]; then theirs+=("$(wall exiftool -RIFF:all "$work/tagged.$ext")")
    else theirs+=("$(wall id3v2 -l "$work/tagged.$ext")"); fi
  done
  p="$(median "${plain[@]}")" t="$(median "${tagged[@]}")"
  echo "open $ext ($minutes min): untagged ${p} s, tagged ${t} s, ratio $(ratio "$t" "$p") (aim <= 1.01)"
  echo "read tags $ext: trelvox-cli tags $(median "${ours[@]}") s, reference $(median "${theirs[@]}") s"
done
