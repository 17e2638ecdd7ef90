#!/usr/bin/env bash
# What the editor saved through the encoder programs (copied here by the end-to-end run), read
# back by ffmpeg: the FLAC file bit for bit, the Ogg and MP3 files by their length and their
# correlation with the source.
set -euo pipefail
dir="$1"
cd "$dir"
for f in codec-source.wav codec-saved.flac codec-saved.ogg codec-saved.mp3; do
  [ -s "$f" ] || { echo "missing $dir/$f"; exit 1; }
done
pcm() { ffmpeg -v error -i "$1" -f s16le -acodec pcm_s16le -ac 2 -ar 44100 -; }
if ! cmp -s <(pcm codec-source.wav) <(pcm codec-saved.flac); then
  echo "the saved FLAC file does not decode to the source's samples"
  exit 1
fi
echo "FLAC: bit-exact"
for f in codec-saved.ogg codec-saved.mp3; do
  pcm codec-source.wav >source.raw
  pcm "$f" >decoded.raw
  python3 - "$f" <<'PY'
import array, math, sys
a = array.array('h'); b = array.array('h')
a.frombytes(open('source.raw', 'rb').read()); b.frombytes(open('decoded.raw', 'rb').read())
name = sys.argv[1]
# The encoder's own priming and padding are removed by the decoder (Vorbis always, MP3 through the
# encoder's gapless header): the length is the source's.
if len(a) != len(b):
    print(f"{name}: {len(b)//2} frames decoded, the source has {len(a)//2}"); sys.exit(1)
sab = sum(x * y for x, y in zip(a, b)); saa = sum(x * x for x in a); sbb = sum(y * y for y in b)
corr = sab / math.sqrt(saa * sbb)
print(f"{name}: {len(b)//2} frames, correlation {corr:.4f}")
sys.exit(0 if corr > 0.95 else 1)
PY
done
rm -f source.raw decoded.raw
