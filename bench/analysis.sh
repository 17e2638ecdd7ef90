#!/usr/bin/env bash
# The analysis windows' work against reference computations, in the same run:
#  - the spectrum at a position (4096 frames read, windowed, transformed, dB bytes), in process,
#    against numpy's rfft of the same 4096 samples with the same window and dB rule;
#  - the spectrogram of 10 s of 44.1 kHz stereo to pixels (`trelvox-cli spectrogram`) against
#    `sox in.wav -n spectrogram -x 1024 -y 513` (roughly the same work); aim ≤ 1.0×.
# Usage: bench/analysis.sh [build folder] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/native}"
runs="${2:-5}"
cli="$build/trelvox-cli"
bench="$build/bench/tv_analysis_bench"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
[ -x "$cli" ] && [ -x "$bench" ] || { echo "build trelvox-cli and tv_analysis_bench first"; exit 2; }
command -v sox >/dev/null || { echo "sox is needed"; exit 2; }
py=/usr/bin/python3
[ -x "$py" ] || py=python3
"$py" -c 'import numpy' 2>/dev/null || { echo "numpy is needed (python3-numpy)"; exit 2; }

in="$work/analysis-10s.wav"
[ -f "$in" ] || sox -D -R -n -r 44100 -c 2 -b 16 "$in" synth 10 pinknoise sine 1000 gain -9

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# numpy: the same 4096 samples (first channel, × 16), window, rfft, magnitudes, dB bytes.
numpy_spectrum() {
  "$py" - "$in" <<'PY'
import sys, time, wave
import numpy as np
with wave.open(sys.argv[1], "rb") as w:
    data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").reshape(-1, w.getnchannels()).astype(np.float64) * 16
n, count = 4096, 2000
window = 0.54 - 0.46 * np.cos(2 * np.pi * np.arange(n) / n)
span = len(data) - n
begin = time.perf_counter()
for i in range(count):
    at = span * i // count
    for c in range(data.shape[1]):
        x = np.fft.rfft(data[at:at + n, c] * window)[:2048]
        db = 20 * np.log10(np.maximum(np.sqrt(x.real ** 2 + x.imag ** 2) / n, 1e-300) / 92682)
        b = np.clip(np.trunc(np.where(db > 0, db + 0.5, db - 0.5)), -127, 127).astype(np.int8)
print("%.1f" % ((time.perf_counter() - begin) / count * 1e6))
PY
}

tmp="$work/time.txt"
wall() { /usr/bin/time -f "%e" -o "$tmp" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 2; }; cat "$tmp"; }

ours=() read=() theirs=() ogram=() sgram=()
for ((i = 0; i < runs; i++)); do
  read -r transform whole < <("$bench" "$in" 2000)
  ours+=("$transform") read+=("$whole")
  theirs+=("$(numpy_spectrum)")
  ogram+=("$(wall "$cli" spectrogram "$in" "$work/analysis.bmp" --size 1024x513)")
  sgram+=("$(wall sox "$in" -n spectrogram -x 1024 -y 513 -o "$work/analysis-sox.png")")
done
o="$(median "${ours[@]}")" t="$(median "${theirs[@]}")"
printf '%-34s %12s %12s %7s\n' "" ours reference ratio
printf '%-34s %12s %12s %7s\n' "spectrum at a position (µs)" "$o" "$t" "$(ratio "$o" "$t")"
printf '%-34s %12s\n' "  with the 4096 frames read (µs)" "$(median "${read[@]}")"
o="$(median "${ogram[@]}")" t="$(median "${sgram[@]}")"
printf '%-34s %12s %12s %7s\n' "spectrogram of 10 s stereo (s)" "$o" "$t" "$(ratio "$o" "$t")"
echo "(spectrum: stereo, two transforms, against numpy rfft; spectrogram: 1024x513 pixels against sox; $runs runs, medians)"
rm -f "$work/analysis.bmp" "$work/analysis-sox.png"
