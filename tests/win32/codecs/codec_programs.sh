#!/usr/bin/env bash
# The codec programs registered as components in the test Wine prefix (scripts/register-codecs.sh),
# each started from its registered "Path" with the command line the editor builds for it (through
# CreateProcess, by runline.exe), in a folder whose name has blanks, on a short file of speech, noise
# and full-scale squares; what they write is checked with the native tools (ffmpeg, flac,
# oggenc/oggdec) as oracles.
#   codec_programs.sh <work folder> <runline.exe> <trelvox-cli.exe>
# Exit 77 (skipped) when nothing is registered, unless CI is set: then it is a failure.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../../scripts/wine-env.sh"
runline="$2"
cli="$3"
rm -rf "$1"
work="$1/dossier de test"
mkdir -p "$work"
cd "$work"
compare=(python3 "$here/pcm_compare.py")
failures=0
check() {  # description, command…
  local what="$1"; shift
  local note
  if "$@" >check.log 2>&1; then
    note="$(tail -n1 check.log)"
    echo "ok   $what${note:+: $note}"
  else
    echo "FAIL $what"; sed 's/^/     /' check.log
    failures=$((failures + 1))
  fi
}
for tool in ffmpeg ffprobe flac oggenc oggdec sox soxi espeak-ng python3; do
  command -v "$tool" >/dev/null || { echo "missing reference tool: $tool"; exit 1; }
done

# The component's registered path, as the editor reads it.
component() {
  wine reg query 'HKCU\Software\Holvane\Components\'"$1" /v Path 2>/dev/null | tr -d '\r' |
    awk '$1 == "Path" && $2 == "REG_SZ" { sub(/^[ \t]*Path[ \t]+REG_SZ[ \t]+/, ""); print }' || true
}
declare -A path
for name in mp3el flacenc flacdec oggenc oggdec aacdec aacenc amrdec amrenc shndec actdec; do
  path[$name]="$(component "$name")"
  if [ -z "${path[$name]}" ]; then
    echo "component $name is not registered (scripts/register-codecs.sh)"
    [ -n "${CI:-}" ] && exit 1
    exit 77
  fi
done
q() { printf '"%s"' "$(winepath -w "$work/$1")"; }  # a file of the work folder, quoted, as Windows names it
exe() { printf '"%s"' "${path[$1]}"; }            # the component's path, quoted
line() { wine "$runline" "$1" 2>>programs.log; }  # one command line; standard input passes through
export -f line
export runline

# Material: French speech over broadband noise, then full-scale squares (clipped, the most negative
# sample included); 44.1 kHz stereo with different channels, a 22050 Hz mono and an 8 kHz mono version.
espeak-ng -v fr -w speech.wav "Bonjour. Ceci est un essai des programmes de codage, avec du bruit."
sox speech.wav -r 44100 -c 1 -b 16 speech44.wav
sox -n -r 44100 -c 1 -b 16 noise.wav synth "$(soxi -D speech44.wav)" whitenoise vol 0.05
sox -m speech44.wav noise.wav left.wav
sox -n -r 44100 -c 1 -b 16 square.wav synth 0.2 square 441 vol 1.2 2>/dev/null
sox left.wav square.wav left-all.wav
sox left-all.wav right-all.wav reverse vol 0.7
sox -M left-all.wav right-all.wav -e signed -b 16 -L -t raw stereo.raw
sox -t raw -r 44100 -c 2 -e signed -b 16 -L stereo.raw -r 22050 -c 1 -e signed -b 16 -L -t raw mono22.raw
sox -t raw -r 44100 -c 2 -e signed -b 16 -L stereo.raw -r 8000 -c 1 -b 16 -e signed 8k.wav
python3 - <<'EOF'
import array
a = array.array("h"); a.frombytes(open("stereo.raw", "rb").read())
assert min(a) == -32768 and max(a) == 32767, (min(a), max(a))
EOF

echo "== FLAC"
printf 'junk' >flacdec.wav  # "-f" must replace an existing output
flac -s -f --force-raw-format --endian=little --sign=signed --channels=2 --bps=16 --sample-rate=44100 \
  -o native.flac stereo.raw
check "flacenc pipe line, exit 0" line "$(exe flacenc) --channels=2 --sample-rate=44100 --compression-level-4 \
--endian=little --bps=16 --sign=signed -f - -o $(q out.flac)" <stereo.raw
check "flacenc output decodes (flac -d) to the same samples" \
  bash -c 'flac -s -d -f --force-raw-format --endian=little --sign=signed -o out-flac.raw out.flac && cmp out-flac.raw stereo.raw && echo identical'
check "flacdec line, exit 0" line "$(exe flacdec) -d -f -o $(q flacdec.wav) $(q native.flac)"
check "flacdec output is the same samples (ffmpeg)" \
  bash -c 'ffmpeg -v error -y -i flacdec.wav -f s16le flacdec.raw && cmp flacdec.raw stereo.raw && echo identical'

echo "== MP3"
check "mp3el stereo line, exit 0" line "$(exe mp3el) -m j -b 128 -h -r -s 44.100 -S - $(q out.mp3)" <stereo.raw
check "mp3el stereo output (ffmpeg)" \
  bash -c 'ffmpeg -v error -y -i out.mp3 -f s16le out-mp3.raw && "$@" stereo.raw out-mp3.raw --min-snr 12 --min-correlation 0.97' \
  bash "${compare[@]}"
check "mp3el variable-rate line, exit 0" \
  line "$(exe mp3el) -m s -p -v -b 32 -B 128 -V 4 -r -s 44.100 -S - $(q vbr.mp3)" <stereo.raw
check "mp3el variable-rate output (ffmpeg)" \
  bash -c 'ffmpeg -v error -y -i vbr.mp3 -f s16le vbr.raw && "$@" stereo.raw vbr.raw --min-correlation 0.95' \
  bash "${compare[@]}"
check "mp3el mono 16 kbit/s line at 22050 Hz, exit 0" \
  line "$(exe mp3el) -m m -b 16 -h -r -s 22.050 -S - $(q mono.mp3)" <mono22.raw
# (LAME chooses 16 kHz output for 16 kbit/s by itself.)
check "mp3el mono output is mono" bash -c 'f="$(ffprobe -v error -show_entries stream=sample_rate,channels -of csv=p=0 mono.mp3)" && echo "$f" && [ "${f#*,}" = 1 ]'
# With "-x" LAME swaps the bytes of the little-endian samples the pipe carries: noise.
check "mp3el with -x reads swapped samples" \
  bash -c 'line "$0" <stereo.raw && ffmpeg -v error -y -i swapped.mp3 -f s16le swapped.raw && ! "$@" stereo.raw swapped.raw --min-correlation 0.5' \
  "$(exe mp3el) -m j -b 128 -h -r -x -s 44.100 -S - $(q swapped.mp3)" "${compare[@]}"

echo "== Ogg Vorbis"
check "oggenc quality line, exit 0" line "$(exe oggenc) -C 2 -R 44100 -q 4 -Q - -o $(q out.ogg)" <stereo.raw
check "oggenc quality output (ffmpeg)" \
  bash -c 'ffmpeg -v error -y -i out.ogg -f s16le out-ogg.raw && "$@" stereo.raw out-ogg.raw --min-snr 12 --min-correlation 0.97' \
  bash "${compare[@]}"
check "oggenc bit-rate range line (-m 96 -M 128), exit 0" \
  line "$(exe oggenc) -C 2 -R 44100 -m 96 -M 128 --discard-comments -Q - -o $(q range.ogg)" <stereo.raw
check "oggenc bit-rate range output (ffmpeg)" \
  bash -c 'ffmpeg -v error -y -i range.ogg -f s16le range.raw && "$@" stereo.raw range.raw --min-correlation 0.95' \
  bash "${compare[@]}"
check "oggenc --downmix line, exit 0" line "$(exe oggenc) -C 2 -R 44100 --downmix -q 2 -Q - -o $(q down.ogg)" <stereo.raw
check "oggenc --downmix output is mono" bash -c '[ "$(ffprobe -v error -show_entries stream=channels -of csv=p=0 down.ogg)" = 1 ] && echo mono'
# A bit-rate range that libvorbis cannot hold for 22050 Hz mono: refused with a non-zero exit, as
# by vorbis-tools' oggenc.
check "oggenc refuses -m 96 -M 99 for 22050 Hz mono" \
  bash -c '! line "$0" <mono22.raw && ! oggenc -C 1 -R 22050 -m 96 -M 99 -Q - -o refused-native.ogg <mono22.raw 2>/dev/null && echo "both refuse"' \
  "$(exe oggenc) -C 1 -R 22050 -m 96 -M 99 -Q - -o $(q refused.ogg)"
oggenc -Q -r -C 2 -R 44100 -q 4 -o native.ogg stereo.raw
oggdec -Q -R -o native-ogg.raw native.ogg
check "oggdec line, exit 0" line "$(exe oggdec) -o $(q oggdec.wav) $(q native.ogg)"
check "oggdec output matches the native oggdec" \
  bash -c 'ffmpeg -v error -y -i oggdec.wav -f s16le oggdec.raw && "$@" native-ogg.raw oggdec.raw --min-snr 90' \
  bash "${compare[@]}"

echo "== AAC (faad)"
# Files of ffmpeg's own AAC encoder, in an MP4 container and as a bare ADTS stream. Without perceptual
# noise substitution: with it each decoder makes up its own noise for some bands, and no two
# decoders agree sample for sample. ffmpeg's decoding is the reference, to one 16-bit step (both
# decoders work in floating point and round on the way out). In the ADTS stream nothing says how
# long the encoder's priming is, and faad leaves out the first frame (1024 samples) that ffmpeg
# decodes; the MP4 file's own header tells both decoders the same.
ffmpeg -v error -y -f s16le -ar 44100 -ac 2 -i stereo.raw -c:a aac -aac_pns 0 -b:a 160k ffmpeg.m4a
ffmpeg -v error -y -f s16le -ar 44100 -ac 2 -i stereo.raw -c:a aac -aac_pns 0 -b:a 160k -f adts ffmpeg.aac
ffmpeg -v error -y -i ffmpeg.m4a -f s16le ffmpeg-m4a.raw
ffmpeg -v error -y -i ffmpeg.aac -f s16le - | tail -c +$((1024 * 4 + 1)) >ffmpeg-aac.raw
for kind in m4a aac; do
  check "aacdec line (two blanks after -d) on ffmpeg's .$kind, exit 0" \
    line "$(exe aacdec) -d  -o $(q "aacdec-$kind.wav") $(q "ffmpeg.$kind")"
  check "aacdec .$kind output is ffmpeg's decoding" \
    bash -c '[ "$(ffprobe -v error -show_entries stream=sample_rate,channels -of csv=p=0 "aacdec-$0.wav")" = "44100,2" ] &&
             ffmpeg -v error -y -i "aacdec-$0.wav" -f s16le "aacdec-$0.raw" && "$@" "ffmpeg-$0.raw" "aacdec-$0.raw" --max-difference 1' \
    "$kind" "${compare[@]}"
  # trelvox-cli, given the decoder as its --component, writes what the decoder gave it.
  check "trelvox-cli converts ffmpeg's .$kind through aacdec to ffmpeg's decoding" \
    bash -c 'wine "$1" convert "$(winepath -w "ffmpeg.$0")" "$(winepath -w "cli-$0.wav")" --component "aacdec=$2" >cli.log 2>&1 &&
             ffmpeg -v error -y -i "cli-$0.wav" -f s16le "cli-$0.raw" && shift 2 && "$@" "ffmpeg-$0.raw" "cli-$0.raw" --max-difference 1' \
    "$kind" "$cli" "${path[aacdec]}" "${compare[@]}"
done
# faad reports a stream it cannot decode on its console but exits 0: the editor goes by the missing
# output.
check "aacdec writes nothing for a file that is not AAC" \
  bash -c 'head -c 20000 stereo.raw >noise.m4a && line "$0"; [ ! -e notaac.wav ] && echo "no output"' \
  "$(exe aacdec) -d  -o $(q notaac.wav) $(q noise.m4a)"

echo "== stand-ins (AAC encoder, AMR, Shorten, recorder files)"
export TV_STANDIN_LOG="$work/standins.log"
check "aacenc line, exit 0" \
  line "$(exe aacenc) -C 2 -R 44100 -q 100 --mpeg-vers 2 --no-tns -X - -o $(q out.m4a)" <stereo.raw
check "aacenc got its command line unchanged" \
  grep -Fx "commandline $(exe aacenc) -C 2 -R 44100 -q 100 --mpeg-vers 2 --no-tns -X - -o $(q out.m4a)" "$TV_STANDIN_LOG"
check "amrenc line, exit 0" line "$(exe amrenc) MR74 $(q 8k.wav) $(q out.amr)"
check "amrdec line, exit 0" line "$(exe amrdec) $(q out.amr) $(q amrdec.raw)"
check "amrdec gives back the 8 kHz samples" bash -c 'sox 8k.wav -t raw 8k.raw && cmp 8k.raw amrdec.raw && echo identical'
cp 8k.wav source.shn
cp 8k.wav source.act
check "shndec line, exit 0" line "$(exe shndec) -x $(q source.shn) $(q shndec.wav)"
check "actdec line, exit 0" line "$(exe actdec) $(q source.act) $(q actdec.wav)"
check "shndec and actdec write the WAV file" bash -c 'cmp shndec.wav 8k.wav && cmp actdec.wav 8k.wav && echo identical'
check "a failure switch in the environment reaches the stand-in under Wine" \
  bash -c '! TV_STANDIN_MODE_SHNDEC=fail line "$0" && [ ! -e failed.wav ] && echo "exit 1, no output"' \
  "$(exe shndec) -x $(q source.shn) $(q failed.wav)"
check "the stand-ins recorded their standard input" \
  bash -c 'grep -qx "input-bytes $(stat -c %s stereo.raw)" "$TV_STANDIN_LOG" && echo recorded'

echo "codec programs: $failures failed"
[ "$failures" -eq 0 ]
