#!/usr/bin/env bash
# scripts/run.sh as a user runs it: a first run starts the editor; a second `run.sh FILE.wav` while
# it runs must hand the file over to it and return, not wait for the running editor to end, and
# the running editor must then hold the file. The editor runs in a Wine prefix of its own (its own
# server), so that the test prefix and its persistent server are left alone.
#   second_start.sh <work folder>
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
work="$1"
mkdir -p "$work"
export WINEPREFIX="$work/prefix"
export WINEARCH=win32 WINEDEBUG=-all
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY"; exit 1; }
# A budget only against hanging for ever: the hand-off itself takes a fraction of a second.
budget=300

first_pid=""
cleanup() {
  WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true
  [ -n "$first_pid" ] && wait "$first_pid" 2>/dev/null
}
trap cleanup EXIT
wineserver -k >/dev/null 2>&1 || true
# What a previous run left in the working folder goes; the prefix itself is kept (slow to make).
find "$WINEPREFIX/drive_c/users" -type d -path '*Holvane/Trelvox' -prune -exec rm -rf {} + 2>/dev/null || true

# Broadband noise, so that the loaded file is not all silence (silent blocks have no files).
wav="$work/second start.wav"
sox -n -r 44100 -c 2 -b 16 "$wav" synth 3 whitenoise vol 0.8 || exit 1

"$root/scripts/run.sh" >"$work/first.log" 2>&1 &
first_pid=$!
lock=""
for _ in $(seq $((budget * 10))); do
  lock="$(find "$WINEPREFIX/drive_c/users" -path '*Holvane/Trelvox/tv-*/instance.lock' 2>/dev/null | head -n1)"
  [ -n "$lock" ] && break
  kill -0 "$first_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$lock" ]; then
  echo "FAIL the first run.sh never started an editor"; cat "$work/first.log"; exit 1
fi
folder="$(dirname "$lock")"
echo "first editor: $folder"

# The second run: it must come back on its own (timeout only stops a hang from blocking the run).
timeout "$budget" "$root/scripts/run.sh" "$wav" >"$work/second.log" 2>&1
status=$?
if [ "$status" -eq 124 ]; then
  echo "FAIL the second run.sh did not return while the first editor runs"; cat "$work/second.log"; exit 1
fi
if [ "$status" -ne 0 ]; then
  echo "FAIL the second run.sh ended with $status"; cat "$work/second.log"; exit 1
fi
kill -0 "$first_pid" 2>/dev/null || { echo "FAIL the first editor ended"; cat "$work/first.log"; exit 1; }

# The running editor loaded the file: block files appear in its working folder, and no second
# editor made a working folder of its own.
loaded=0
for _ in $(seq $((budget * 10))); do
  if compgen -G "$folder/*.aud" >/dev/null; then loaded=1; break; fi
  sleep 0.1
done
[ "$loaded" -eq 1 ] || { echo "FAIL the running editor did not load the handed-over file"; exit 1; }
others="$(find "$(dirname "$folder")" -mindepth 1 -maxdepth 1 -type d -name 'tv-*' ! -path "$folder")"
[ -z "$others" ] || { echo "FAIL a second editor started: $others"; exit 1; }
# Noise stays out of the terminal: the sound system's and Wine's complaints go to the log, and a
# start with everything built and registered has nothing to say (but a locale it could not make).
if grep -qE '^ALSA lib |Read access denied' "$work/second.log" "$work/first.log"; then
  echo "FAIL run.sh printed Wine's noise"; cat "$work/first.log" "$work/second.log"; exit 1
fi
if grep -v 'French locale' "$work/second.log" | grep -q .; then
  echo "FAIL the second run.sh printed:"; cat "$work/second.log"; exit 1
fi
echo "ok the second run.sh handed the file over and returned"
