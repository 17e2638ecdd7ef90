#!/usr/bin/env bash
# Registers the codec programs as the editor's components in the test Wine prefix: the string
# value "Path" under HKCU\Software\Holvane\Components\<name> holds each program's Windows path.
# The real encoders and decoders come from scripts/build-codecs.sh (built if needed), the
# stand-ins for the AAC encoder, AMR, Shorten and recorder files from the Windows build tree.
#   register-codecs.sh [stand-in folder]   (default: build/win32/standins)
#   register-codecs.sh --programs-only     the real programs alone, for the editor a user starts:
#                                          stand-ins registered by a test run are removed
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/scripts/wine-env.sh"
programs_only=0
if [ "${1:-}" = "--programs-only" ]; then
  programs_only=1
  shift
fi
standins="${1:-$root/build/win32/standins}"
codecs="$("$root/scripts/build-codecs.sh" | tail -n1)"

# component name → program
components=(
  "mp3el=$codecs/lame.exe"
  "flacenc=$codecs/flac.exe"
  "flacdec=$codecs/flac.exe"
  "oggenc=$codecs/oggenc.exe"
  "oggdec=$codecs/oggdec.exe"
  "aacdec=$codecs/faad.exe"
  "aacenc=$standins/aacenc.exe"
  "amrdec=$standins/amrdec.exe"
  "amrenc=$standins/amrenc.exe"
  "shndec=$standins/shndec.exe"
  "actdec=$standins/actdec.exe"
)
reg="$(mktemp --suffix=.reg)"
trap 'rm -f "$reg"' EXIT
printf 'REGEDIT4\n' >"$reg"
if [ "$programs_only" -eq 1 ]; then
  # Stand-ins only pretend to encode and decode: a user's editor must not find them.
  for name in aacenc amrdec amrenc shndec actdec; do
    printf '\n[-HKEY_CURRENT_USER\\Software\\Holvane\\Components\\%s]\n' "$name" >>"$reg"
  done
  components=("${components[@]:0:6}")
fi
for entry in "${components[@]}"; do
  name="${entry%%=*}" program="${entry#*=}"
  [ -f "$program" ] || { echo "register-codecs: $program is missing" >&2; exit 1; }
  windows="$(winepath -w "$program" 2>/dev/null)"
  windows="${windows//\\/\\\\}"
  printf '\n[HKEY_CURRENT_USER\\Software\\Holvane\\Components\\%s]\n"Path"="%s"\n' "$name" "$windows" >>"$reg"
done
wine regedit /S "$(winepath -w "$reg")" </dev/null >/dev/null 2>&1
# The test media objects of the DirectX host (tvtestdmo.dll): registered for a test run, removed
# for the editor a user starts, whose list must not show them.
test_dmo="$standins/tvtestdmo.dll"
if [ -f "$test_dmo" ]; then
  if [ "$programs_only" -eq 1 ]; then
    wine regsvr32 /s /u "$(winepath -w "$test_dmo")" </dev/null >/dev/null 2>&1 || true
  else
    wine regsvr32 /s "$(winepath -w "$test_dmo")" </dev/null >/dev/null 2>&1 ||
      { echo "register-codecs: regsvr32 $test_dmo failed" >&2; exit 1; }
  fi
fi
if [ "$programs_only" -eq 0 ]; then
  # For the test run: the import is on disk once the server has gone, and the caller then starts
  # its own persistent one.
  wineserver -w
fi
# For the editor a user starts (--programs-only) there is no waiting: an editor already running
# keeps the server up for as long as it runs, and the next start shares that server (or a new one
# reads what the old one wrote when it ended).
echo "register-codecs: ${#components[@]} components registered in $WINEPREFIX" >&2
