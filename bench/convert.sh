#!/usr/bin/env bash
# Times `trelvox-cli convert` against `sox` on the same WAV files in the same run: a 10-minute and
# a 1-hour stereo 44.1 kHz 16-bit file. Prints each median wall time, the ratio and the peak memory.
# Usage: bench/convert.sh [path/to/trelvox-cli] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$root/build/native/trelvox-cli}"
runs="${2:-3}"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
[ -x "$cli" ] || { echo "trelvox-cli not found at $cli (build first)"; exit 2; }

measure() {  # label, command… → median seconds and max RSS (KiB) over $runs runs
  local label="$1"; shift
  local times=() rss=0
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
    read -r t m <"$work/time.txt"
    times+=("$t")
    ((m > rss)) && rss=$m
  done
  local median
  median="$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")"
  echo "$median $rss"
}

for minutes in ${TV_BENCH_MINUTES:-10 60}; do
  in="$work/in-${minutes}min.wav"
  [ -f "$in" ] || sox -D -n -r 44100 -c 2 -b 16 "$in" synth $((minutes * 60)) pinknoise sine 440 gain -6
  read -r ours ours_rss < <(measure trelvox "$cli" convert "$in" "$work/out-trelvox.wav")
  read -r theirs theirs_rss < <(measure sox sox -D "$in" "$work/out-sox.wav")
  ratio="$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
  printf '%3d min: trelvox-cli %6.2f s (peak %6d KiB)  sox %6.2f s (peak %6d KiB)  ratio %s\n' \
    "$minutes" "$ours" "$ours_rss" "$theirs" "$theirs_rss" "$ratio"
done
rm -f "$work/out-trelvox.wav" "$work/out-sox.wav"

# The editor's own path: opening a document writes the audio into int32 block files (twice the
# bytes of 16-bit input), Save As reads them back into a WAV. Compared with sox writing the same
# number of bytes (32-bit raw), and with sox converting WAV to WAV for the round trip. `sync` runs
# before each timed run so the previous run's writeback is not measured.
store_bench="$(dirname "$cli")/bench/tv_store_bench"
if [ -x "$store_bench" ]; then
  measure_synced() {  # like measure, with a sync before each run
    local times=() rss=0
    for ((i = 0; i < runs; i++)); do
      sync
      /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
      read -r t m <"$work/time.txt"
      times+=("$t")
      ((m > rss)) && rss=$m
    done
    echo "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p") $rss"
  }
  # The load-and-save pair alternates run by run (ours, then sox), so both meet the same load of a
  # shared machine; medians of each.
  timed() {  # command… → "seconds maxrss", after a sync
    sync
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >/dev/null 2>&1
    cat "$work/time.txt"
  }
  median_of() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
  for minutes in ${TV_BENCH_MINUTES:-10 60}; do
    in="$work/in-${minutes}min.wav"
    read -r load load_rss < <(measure_synced "$store_bench" load "$in")
    read -r raw raw_rss < <(measure_synced sox -D "$in" -t raw -e signed -b 32 "$work/out-sox.raw")
    trips=() wavs=() trip_rss=0
    for ((i = 0; i < runs; i++)); do
      read -r t m < <(timed "$store_bench" roundtrip "$in" "$work/out-trelvox.wav"); trips+=("$t"); ((m > trip_rss)) && trip_rss=$m
      read -r t m < <(timed sox -D "$in" "$work/out-sox.wav"); wavs+=("$t")
    done
    trip="$(median_of "${trips[@]}")" wav="$(median_of "${wavs[@]}")"
    printf '%3d min: load into the store %6.2f s (peak %6d KiB)  sox to 32-bit raw %6.2f s  ratio %s\n' "$minutes" \
      "$load" "$load_rss" "$raw" "$(awk -v a="$load" -v b="$raw" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
    printf '%3d min: load and save        %6.2f s (peak %6d KiB)  sox WAV to WAV   %6.2f s  ratio %s  (runs: %s | %s)\n' "$minutes" \
      "$trip" "$trip_rss" "$wav" "$(awk -v a="$trip" -v b="$wav" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')" \
      "${trips[*]}" "${wavs[*]}"
  done
  rm -f "$work/out-trelvox.wav" "$work/out-sox.wav" "$work/out-sox.raw"
fi
