#!/usr/bin/env bash
# Times opening a 10-minute and a 1-hour stereo 44.1 kHz 16-bit WAV in the editor under Wine, as a
# user does with the editor already running: a second start `trelvox FILE` hands the file over, and
# the time runs until the document window holds the whole file, its load finished and its waveform
# painted (bench/win32/open_bench.cpp, with the test build of the editor, which answers the queries
# that tell). Two ways to hand over: "start", a real second start (Wine's process start counted in),
# and "send", the bench sending the same hand-off record itself (the editor's work alone). Each
# gives two times: "shown" (the whole waveform painted) and "loaded" (the load finished too).
# Beside them, in the same run and alternating, `cp` of the same file; `sync` before each.
# Prints the medians and the ratios to cp. The editor is started once and warmed by an untimed open.
# Usage: bench/open_wine.sh [win32 build folder] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/win32}"
runs="${2:-3}"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
editor="$(find "$build" -name trelvox-test.exe | head -1)"
helper="$(find "$build" -name tv_open_bench.exe | head -1)"
[ -n "$editor" ] && [ -n "$helper" ] || { echo "trelvox-test.exe and tv_open_bench.exe are needed (build them first)"; exit 2; }

source "$root/scripts/wine-env.sh"
source "$root/scripts/sound-server.sh"
displayfile="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$displayfile")"
rm -f "$displayfile"
cleanup() { wineserver -k >/dev/null 2>&1 || true; sound_server_stop; kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
sound_server_start "$build/sound"
"$root/scripts/wine-prefix.sh"
wineserver -p </dev/null >/dev/null 2>&1
wine wineboot </dev/null >/dev/null 2>&1 || true

wine "$editor" </dev/null >/dev/null 2>&1 &
weditor="$(winepath -w "$editor" 2>/dev/null)"
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
open_once() {  # file frames mode → "shown loaded" seconds
  wine "$helper" "$weditor" "$(winepath -w "$1" 2>/dev/null)" "$2" "$3" </dev/null 2>/dev/null | tr -d '\r'
}

printf '%-6s %-5s %8s %8s %8s %7s %7s\n' file mode "shown s" "loaded s" "cp s" "shown×" "loaded×"
warm=0
for minutes in ${TV_BENCH_MINUTES:-10 60}; do
  in="$work/in-${minutes}min.wav"
  [ -f "$in" ] || sox -D -n -r 44100 -c 2 -b 16 "$in" synth $((minutes * 60)) pinknoise sine 440 gain -6
  frames="$(soxi -s "$in")"
  if [ "$warm" = 0 ]; then  # the editor's first open, untimed; it may still be starting
    for _ in $(seq 60); do open_once "$in" "$frames" start >/dev/null && break; sleep 1; done
    warm=1
  fi
  ss=() sl=() ds=() dl=() cw=()
  for ((i = 0; i < runs; i++)); do
    for mode in start send; do
      sync
      t="$(open_once "$in" "$frames" "$mode")"
      [ -n "$t" ] || { echo "the open failed: $in ($mode)" >&2; exit 2; }
      if [ "$mode" = start ]; then ss+=("${t% *}"); sl+=("${t#* }"); else ds+=("${t% *}"); dl+=("${t#* }"); fi
    done
    sync
    a="$(now)"; cp "$in" "$work/open-copy.wav"; b="$(now)"
    cw+=("$(elapsed "$a" "$b")")
    rm -f "$work/open-copy.wav"
  done
  c="$(median "${cw[@]}")"
  for mode in start send; do
    if [ "$mode" = start ]; then s_=("${ss[@]}") l_=("${sl[@]}"); else s_=("${ds[@]}") l_=("${dl[@]}"); fi
    o="$(median "${s_[@]}")" l="$(median "${l_[@]}")"
    printf '%-6s %-5s %8s %8s %8s %7s %7s   (shown: %s; loaded: %s; cp: %s)\n' "${minutes}min" "$mode" "$o" "$l" "$c" \
      "$(ratio "$o" "$c")" "$(ratio "$l" "$c")" "${s_[*]}" "${l_[*]}" "${cw[*]}"
  done
done
