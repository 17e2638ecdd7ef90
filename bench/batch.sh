#!/usr/bin/env bash
# Times one `trelvox-cli batch` run (Amplify 80 %, Normalise 95 %, 22050 Hz WAV) over 200 stereo
# files of 30 s against a shell loop of the same sox commands (`sox in out vol 0.8 gain -n -0.45
# rate 22050`) in the same run, then the same batch as two shards under `parallel -j 2` against the
# single run. Prints the wall times, the ratio to sox (aim ≤ 1.0) and the parallel speed-up (aim
# ≥ 1.8 on two free cores).
# Usage: bench/batch.sh [path/to/trelvox-cli]   (TV_BENCH_FILES, TV_BENCH_SECONDS: a smaller set)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="$(realpath "${1:-$root/build/native/trelvox-cli}")"
files="${TV_BENCH_FILES:-200}"
seconds="${TV_BENCH_SECONDS:-30}"
work="${TV_BENCH_DIR:-$root/build/bench}/batch"
[ -x "$cli" ] || { echo "trelvox-cli not found at $cli (build first)"; exit 2; }
command -v parallel >/dev/null || { echo "GNU parallel missing (Debian package parallel)"; exit 2; }
mkdir -p "$work/in"
for i in $(seq -w 1 "$files"); do
  f="$work/in/f$i.wav"
  [ -f "$f" ] || sox -D -R -n -r 44100 -c 2 -b 16 "$f" synth "$seconds" pinknoise gain -$((10#$i % 9 + 3)) 2>/dev/null
done
ls "$work"/in/f*.wav | head -n "$files" >"$work/list.txt"
"$cli" batch --new "$work/s.tvb" amplify:80 normalize:95 rate:22050

wall() {  # command… → seconds
  local start end
  start="$(date +%s.%N)"
  "$@" >/dev/null 2>&1
  end="$(date +%s.%N)"
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}
fresh() { rm -rf "$work/$1"; mkdir -p "$work/$1"; sync; }

sox_loop() {
  while read -r f; do sox -D "$f" "$work/sox/$(basename "$f")" vol 0.8 gain -n -0.45 rate 22050; done <"$work/list.txt"
}
fresh sox
t_sox="$(wall sox_loop)"
fresh one
t_one="$(wall "$cli" batch "$work/s.tvb" --out "$work/one" --files-from "$work/list.txt")"
fresh two
t_two="$(wall parallel -j 2 "$cli" batch "$work/s.tvb" --out "$work/two" --shard {}/2 --files-from "$work/list.txt" ::: 0 1)"
cmp -s <(cd "$work/one" && md5sum * ) <(cd "$work/two" && md5sum *) || echo "warning: the shards' outputs differ from the single run's"
[ "$(ls "$work/one" | wc -l)" -eq "$files" ] || echo "warning: the single run did not write every output"

printf '%d files of %d s stereo: sox loop %s s, trelvox-cli batch %s s (ratio %s), parallel -j 2 %s s (speed-up %s)\n' \
  "$files" "$seconds" "$t_sox" "$t_one" "$(awk -v a="$t_one" -v b="$t_sox" 'BEGIN { printf "%.2f", a / b }')" \
  "$t_two" "$(awk -v a="$t_one" -v b="$t_two" 'BEGIN { printf "%.2f", a / b }')"
rm -rf "$work/sox" "$work/one" "$work/two"
