#!/usr/bin/env bash
# Material for the end-to-end codec scenarios, made with the system's own tools: three seconds of
# French speech over pink noise, stereo 44.1 kHz 16-bit and driven into clipping, and the same
# audio as Debian's flac and oggenc write it, and as ffmpeg writes it in Opus (a format only the
# system's media decoders read).
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
rm -f codec-* debian-*
espeak-ng -v fr -w speech.wav "Bonjour. Ceci est un essai d'enregistrement compressé, du premier au dernier échantillon."
sox speech.wav -r 44100 -c 2 -b 16 speech44.wav gain -n 4 2>/dev/null
sox -n -r 44100 -c 2 -b 16 noise.wav synth 3 pinknoise vol 0.35
sox -m -v 1 speech44.wav -v 1 noise.wav -b 16 codec-source.wav trim 0 3 2>/dev/null
rm -f speech.wav speech44.wav noise.wav
flac -s -f -o debian-made.flac codec-source.wav
oggenc -Q -q 4 -o debian-made.ogg codec-source.wav
ffmpeg -v error -y -i codec-source.wav -c:a libopus -b:a 96k debian-made.opus
