#!/bin/bash
# trelvox-cli.exe with the test VST modules under Wine: the results computed over whole files by
# vst_check.py, the broken modules refused with the failure message and no output file, the listing
# of the mixed folder.
# usage: vst_cli.sh TRELVOX-CLI.EXE PLUGIN-FOLDER WORK-FOLDER
set -u
cli=$1 plugins=$2 work=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
w() { winepath -w "$1" 2>/dev/null; }

# Pink noise, stereo and mono, long enough for many 8192-frame blocks.
sox -n -r 44100 -c 2 -b 16 pink.wav synth 12 pinknoise vol 0.9 || exit 1
sox -n -r 22050 -c 1 -b 16 mono.wav synth 7 pinknoise vol 0.9 || exit 1

run() {  # run OUT IN PLUGIN [PARAM=VALUE…]: the CLI's exit code; its messages in OUT.log
  local out=$1 in=$2 plugin=$3
  shift 3
  wine "$cli" effect "$(w "$in")" "$(w "$out")" vst "$(w "$plugins/$plugin")" "$@" >"$out.log" 2>&1
}

# Plug-ins that work: the output checked over the whole file.
while read -r plugin input mode params; do
  if run "$plugin-$mode.wav" "$input" "$plugin.dll" $params; then
    python3 "$here/vst_check.py" "$mode" "$input" "$plugin-$mode.wav" || fail "$plugin $mode"
  else
    fail "$plugin exited $? : $(cat "$plugin-$mode.wav.log")"
  fi
done <<'TABLE'
gain pink.wav half
gain mono.wav half
gain pink.wav quarter Gain=0.25
gain pink.wav quarter 0=0.25
delay pink.wav delay
wide mono.wav same
through pink.wav same
nan pink.wav zero
TABLE

# Modules that must be refused: exit 2, a message, no output file.
while read -r plugin message; do
  rm -f "bad-$plugin.wav"
  run "bad-$plugin.wav" pink.wav "$plugin.dll"
  code=$?
  [ "$code" = 2 ] || fail "$plugin: exit $code"
  grep -q "$message" "bad-$plugin.wav.log" || fail "$plugin: message $(cat "bad-$plugin.wav.log")"
  [ ! -e "bad-$plugin.wav" ] || fail "$plugin: an output file was written"
done <<'TABLE'
noreplacing ECHEC de l'Application de l'Effet VST
fault ECHEC de l'Application de l'Effet VST
nomain n'est pas un plugiciel VST utilisable
badmagic n'est pas un plugiciel VST utilisable
notamodule n'est pas un plugiciel VST utilisable
TABLE

# A parameter the plug-in does not have, and a value out of range.
run bad-param.wav pink.wav gain.dll Volume=0.5 && fail "unknown parameter accepted"
run bad-value.wav pink.wav gain.dll Gain=2 && fail "value 2 accepted"

# The listing of the mixed folder: exactly the modules with "main" and the magic.
wine "$cli" effect --vst-list "$(w "$plugins")" 2>listing.err | tr -d '\r' | cut -f1 | sort >listing.txt
printf '%s\n' "Test Delay" "Test Fault" "Test Half Gain" "Test Not A Number" "Test Old Style" "Test Own Editor" "Test Wide" \
  "through.dll" | sort >listing.want
diff listing.want listing.txt || fail "listing"

echo "$failures failure(s)"
[ "$failures" = 0 ]
