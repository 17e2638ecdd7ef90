#!/usr/bin/env bash
# Times each `trelvox-cli effect` against its sox equivalent on the same 10-minute stereo 44.1 kHz
# 16-bit file, in the same run, alternating the two commands. Prints a table of median wall times,
# the ratio (ours / sox, aim ≤ 1.0) and the peak memory of each.
# Usage: bench/effects.sh [path/to/trelvox-cli] [runs]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cli="${1:-$root/build/native/trelvox-cli}"
runs="${2:-3}"
work="${TV_BENCH_DIR:-$root/build/bench}"
mkdir -p "$work"
[ -x "$cli" ] || { echo "trelvox-cli not found at $cli (build first)"; exit 2; }
command -v sox >/dev/null || { echo "sox is needed"; exit 2; }

in="$work/in-10min.wav"
[ -f "$in" ] || sox -D -n -r 44100 -c 2 -b 16 "$in" synth 600 pinknoise sine 440 gain -9
len="$(soxi -s "$in")"
eqcurve="0:64,40:200,120:40,255:128"
[ -f "$work/eq-taps.txt" ] || python3 "$root/bench/eq_coefs.py" "$eqcurve" 44100 >"$work/eq-taps.txt"
# Noise reduction learns its noise from the first 8 s on both sides (sox: noiseprof, outside the timing).
[ -f "$work/noise-8s.wav" ] || sox "$in" "$work/noise-8s.wav" trim 0 8
[ -f "$work/noise.prof" ] || sox "$work/noise-8s.wav" -n noiseprof "$work/noise.prof"

# name | our arguments | sox effect chain
cases=(
  "amplify|amplify AmplifyGain=50|vol 0.5"
  "normalize|normalize|gain -n"
  "fadein|fadein|fade t 600"
  "fadeout|fadeout|fade t 0 600 600"
  "reverse|reverse|reverse"
  "pan|pan StereoPan=30|remix 1v1.18,2 1,2v0.77"
  "agc|agc|compand 0.02,1 -60,-60,-30,-20,0,-10 0 -90 0.02"
  "dcoffset|dcoffset|dcshift -0.001"
  "envelope|envelope Points=0:64,128:255,255:128|fade t 300 600 300"
  "eq|eq Points=$eqcurve|fir $work/eq-taps.txt"
  "highpass|highpass LowCutFreq=250|highpass 250"
  "lowpass1|lowpass1 Freq=5000|lowpass -1 5000"
  "highpass1|highpass1 Freq=100|highpass -1 100"
  "distortion|distortion Degree=0.5 Level=-3|overdrive 10"
  "amradio|amradio|highpass -1 100 lowpass -1 5000 overdrive 5"
  "telephone|telephone|highpass -1 450 lowpass -1 2700 overdrive 5"
  "compressor|compressor CompressorThreshold=-10 CompressorRatio=1 CompressorLimit=4|compand 0.005,0.05 -90,-90,-10,-10,0,-6.7 3.3"
  "noisegate|noisegate NoiseGateLevel=-30|compand 0.01,0.1 -90,-90,-45,-90,-40,-40 0 -90 0.033"
  "noisered|noisereduction NoiseSample=$work/noise-8s.wav|noisered $work/noise.prof 0.21"
  "vocalred|vocalreduction|remix 1,2i 1,2i"
  "echo|echo EchoTime=800 EchoGain=50|echo 1 1 800 0.5"
  "reverb|reverb ReverbLevel=100 ReverbTime=50|reverb 50"
  "phaser|phaser|phaser 0.9 0.9 5 0.5 0.5 -t"
  "flanger|flanger|flanger 5 5 0 75 0.5"
  "chorus|chorus|chorus 1 1 40 0.7 0.5 2 -s"
  "speed|speed SpSpeedPitch=150|speed 1.5"
  "tempo|tempo ConstPitchSpeed=150|tempo 1.5"
  "pitch|pitch ConstSpeedPitch=150|pitch 702"
  "rate48k|rate ConvertSampleRate=48000|rate -h 48000"
  "rate22k|rate ConvertSampleRate=22050|rate -h 22050"
  "channels|channels ConvertChannel=1|remix 1"
)

tmp="$work/time.txt"
run_once() {  # command… → "seconds maxrss"
  /usr/bin/time -f "%e %M" -o "$tmp" "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 2; }
  cat "$tmp"
}
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

printf '%-10s %10s %10s %7s %12s %12s\n' effect "ours (s)" "sox (s)" ratio "ours (KiB)" "sox (KiB)"
for c in "${cases[@]}"; do
  IFS='|' read -r name ours theirs <<<"$c"
  ot=() st=() orss=0 srss=0
  for ((i = 0; i < runs; i++)); do
    # shellcheck disable=SC2086
    read -r t m < <(run_once "$cli" effect "$in" "$work/out-ours.wav" $ours)
    ot+=("$t"); ((m > orss)) && orss=$m
    # shellcheck disable=SC2086
    read -r t m < <(run_once sox -D "$in" "$work/out-sox.wav" $theirs)
    st+=("$t"); ((m > srss)) && srss=$m
  done
  o="$(median "${ot[@]}")" s="$(median "${st[@]}")"
  ratio="$(awk -v a="$o" -v b="$s" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
  printf '%-10s %10s %10s %7s %12s %12s\n' "$name" "$o" "$s" "$ratio" "$orss" "$srss"
done
# Click repair against ffmpeg's adeclick (the reference in the sox column).
if command -v ffmpeg >/dev/null; then
  ot=() st=() orss=0 srss=0
  for ((i = 0; i < runs; i++)); do
    read -r t m < <(run_once "$cli" effect "$in" "$work/out-ours.wav" clickrepair)
    ot+=("$t"); ((m > orss)) && orss=$m
    read -r t m < <(run_once ffmpeg -nostdin -y -v error -i "$in" -af adeclick "$work/out-sox.wav")
    st+=("$t"); ((m > srss)) && srss=$m
  done
  o="$(median "${ot[@]}")" s="$(median "${st[@]}")"
  ratio="$(awk -v a="$o" -v b="$s" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')"
  printf '%-10s %10s %10s %7s %12s %12s   (ffmpeg adeclick)\n' clickrep "$o" "$s" "$ratio" "$orss" "$srss"
fi
rm -f "$work/out-ours.wav" "$work/out-sox.wav"
echo "(input: $len frames, stereo 44.1 kHz 16-bit; $runs runs each, alternating)"

# Resampler quality: SINAD of a 997 Hz sine at -1 dBFS converted 44.1 -> 48 and 48 -> 44.1 kHz, both
# written as 32-bit float, against the exact sine (sox's own synth at the target rate).
sinad() {  # converted reference -> dB
  sox -D -m -v 1 "$1" -v -1 "$2" -n stats 2>&1 | awk '/RMS lev dB/ { e = $4 } END { printf "%s", e }'
}
echo
printf '%-14s %12s %12s\n' conversion "ours (dB)" "sox -h (dB)"
for pair in "44100 48000" "48000 44100"; do
  read -r a b <<<"$pair"
  sox -D -n -r "$a" -c 1 -e float -b 32 "$work/sine-in.wav" synth 2 sine 997 gain -1
  sox -D -n -r "$b" -c 1 -e float -b 32 "$work/sine-ref.wav" synth 2 sine 997 gain -1
  "$cli" effect "$work/sine-in.wav" "$work/sine-ours.wav" rate ConvertSampleRate="$b" --format float32 >/dev/null 2>&1
  sox -D "$work/sine-in.wav" -e float -b 32 "$work/sine-sox.wav" rate -h "$b"
  # Only the middle second counts: both references start from phase 0 at their own rates.
  for f in ours sox ref; do sox -D "$work/sine-$f.wav" "$work/mid-$f.wav" trim 0.5 1; done
  signal="$(sox "$work/mid-ref.wav" -n stats 2>&1 | awk '/RMS lev dB/ { print $4 }')"
  o="$(sinad "$work/mid-ours.wav" "$work/mid-ref.wav")" s="$(sinad "$work/mid-sox.wav" "$work/mid-ref.wav")"
  printf '%-14s %12.1f %12.1f\n' "$a->$b" "$(awk -v a="$signal" -v b="$o" 'BEGIN { print a - b }')" \
    "$(awk -v a="$signal" -v b="$s" 'BEGIN { print a - b }')"
done
rm -f "$work"/sine-*.wav "$work"/mid-*.wav
