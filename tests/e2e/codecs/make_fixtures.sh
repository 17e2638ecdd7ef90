#!/usr/bin/env bash
# Material for the end-to-end codec scenarios, made with the system's own tools: three seconds of
# French speech over pink noise, stereo 44.1 kHz 16-bit and driven into clipping, and the same
# audio as Debian's flac and oggenc write it, as ffmpeg writes it in Opus (a format only the
# system's media decoders read) and in AAC (MP4 and bare ADTS), with ffmpeg's decoding of the AAC
# files as the samples the editor must read from them.
set -euo pipefail
out="$1"
mkdir -p "$out"
cd "$out"
rm -f codec-* debian-* ffmpeg-made*
espeak-ng -v fr -w speech.wav "Bonjour. Ceci est un essai d'enregistrement compressé, du premier au dernier échantillon."
sox speech.wav -r 44100 -c 2 -b 16 speech44.wav gain -n 4 2>/dev/null
sox -n -r 44100 -c 2 -b 16 noise.wav synth 3 pinknoise vol 0.35
sox -m -v 1 speech44.wav -v 1 noise.wav -b 16 codec-source.wav trim 0 3 2>/dev/null
rm -f speech.wav speech44.wav noise.wav
flac -s -f -o debian-made.flac codec-source.wav
oggenc -Q -q 4 -o debian-made.ogg codec-source.wav
ffmpeg -v error -y -i codec-source.wav -c:a libopus -b:a 96k debian-made.opus
# ffmpeg's own AAC encoder without perceptual noise substitution: with it each decoder makes up its
# own noise for some bands, and no two decoders agree sample for sample. The ADTS stream does not
# say how long the encoder's priming is: faad leaves out its first frame (1024 samples), which
# ffmpeg decodes; in the MP4 file both go by the container.
ffmpeg -v error -y -i codec-source.wav -c:a aac -aac_pns 0 -b:a 160k ffmpeg-made.m4a
ffmpeg -v error -y -i codec-source.wav -c:a aac -aac_pns 0 -b:a 160k -f adts ffmpeg-made.aac
ffmpeg -v error -y -i ffmpeg-made.m4a -f s16le ffmpeg-made-m4a.raw
ffmpeg -v error -y -i ffmpeg-made.aac -f s16le - | tail -c +$((1024 * 4 + 1)) >ffmpeg-made-aac.raw
