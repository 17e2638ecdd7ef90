#!/usr/bin/env bash
# Media files for the DirectShow decoding tests, made by the reference tools: a stereo source of
# speech (espeak-ng) on one channel and broadband noise with a full-scale burst on the other, and
# that source encoded by oggenc, lame and ffmpeg (WMA, Opus). A video file (ffmpeg) carries the
# same sound beside a picture track.
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
espeak-ng -v fr -s 150 -w "$tmp/speech.wav" "Ouvrir un fichier, appliquer un effet, enregistrer le résultat."
sox "$tmp/speech.wav" -r 44100 -c 1 -b 16 "$tmp/speech44.wav" trim 0 2.5 pad 0 2.5 trim 0 2.5
sox -D -n -r 44100 -c 1 -b 16 "$tmp/burst.wav" synth 0.05 square 440 gain -n
sox -n -r 44100 -c 1 -b 16 "$tmp/noise.wav" synth 2.45 whitenoise vol 0.4
sox "$tmp/burst.wav" "$tmp/noise.wav" "$tmp/right.wav"
sox -M "$tmp/speech44.wav" "$tmp/right.wav" -b 16 source.wav trim 0 2.5
sox source.wav -r 22050 -c 1 -b 16 mono22.wav
oggenc -Q -q 6 -o source.ogg source.wav
lame --quiet -b 192 source.wav source.mp3
ffmpeg -v error -y -i source.wav -c:a wmav2 -b:a 192k source.wma
ffmpeg -v error -y -i source.wav -c:a libopus -b:a 160k source.opus
ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -i source.wav -t 2.5 -c:v mpeg4 -c:a libmp3lame -b:a 192k -shortest video.avi
# What ffmpeg decodes from each, the reference the decodings are compared with.
for f in source.ogg source.mp3 source.wma source.opus video.avi; do
  ffmpeg -v error -y -i "$f" -vn -c:a pcm_s16le "ref_${f%.*}_${f##*.}.wav"
done
printf 'not a media file at all, just text\n' > garbage.xyz
# Ten minutes, for stopping a decoding part-way.
sox -n -r 22050 -c 1 -b 16 "$tmp/long.wav" synth 600 whitenoise vol 0.3
oggenc -Q -q 0 -o long.ogg "$tmp/long.wav"
# Pink noise loud enough to clip (both 16-bit ends reached), for the DirectX host.
sox -D -n -r 44100 -c 2 -b 16 pink.wav synth 20 pinknoise gain 3 2>/dev/null
