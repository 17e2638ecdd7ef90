#!/usr/bin/env bash
# The VST 2 host's cost: 10 minutes of 44.1 kHz stereo through the pass-through test module
# (`trelvox-cli.exe effect IN OUT vst through.dll`) against `trelvox-cli.exe convert` of the same
# file to the same format, both under Wine, in the same run; aim ≤ 1.10×.
# Usage: bench/plugins.sh [win32 build folder] [runs]   (needs a working `wine`; the prefix of
#        scripts/wine-prefix.sh or any other)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/win32}"
runs="${2:-3}"
cli="$build/trelvox-cli.exe"
plugin="$build/tests/win32/vst/plugins/through.dll"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
[ -f "$cli" ] && [ -f "$plugin" ] || { echo "build trelvox-cli and tv_vst_plugins in $build first"; exit 2; }
command -v sox >/dev/null && command -v wine >/dev/null || { echo "sox and wine are needed"; exit 2; }

in="$work/plugins-10min.wav"
[ -f "$in" ] || sox -D -R -n -r 44100 -c 2 -b 16 "$in" synth 600 pinknoise gain -6
w() { winepath -w "$1" 2>/dev/null; }
wine wineboot >/dev/null 2>&1 || true  # the prefix up before anything is timed

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
tmp="$work/time.txt"
wall() { /usr/bin/time -f "%e" -o "$tmp" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 2; }; cat "$tmp"; }

vst=() convert=()
for ((i = 0; i < runs; i++)); do
  convert+=("$(wall wine "$cli" convert "$(w "$in")" "$(w "$work/plugins-convert.wav")" --format pcm16)")
  vst+=("$(wall wine "$cli" effect "$(w "$in")" "$(w "$work/plugins-vst.wav")" vst "$(w "$plugin")")")
done
cmp -s "$in" "$work/plugins-vst.wav" || cmp -s <(sox "$in" -t raw -) <(sox "$work/plugins-vst.wav" -t raw -) ||
  { echo "the pass-through module changed the samples"; exit 1; }
v="$(median "${vst[@]}")" c="$(median "${convert[@]}")"
awk -v v="$v" -v c="$c" 'BEGIN { printf "VST pass-through %.2f s, convert %.2f s: %.2f× (aim ≤ 1.10×)\n", v, c, v / c }'
