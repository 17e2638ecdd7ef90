#!/usr/bin/env bash
# Sets up and starts the program.
#   scripts/run.sh [FILE…]        builds trelvox.exe and starts the editor under Wine, on $DISPLAY;
#                                 with no display it starts a virtual one (Xvfb) and says so
#   scripts/run.sh cli ARGS…      the engine's command-line face, trelvox-cli, e.g.
#                                 scripts/run.sh cli info song.wav
#                                 scripts/run.sh cli convert song.wav song-48k.wav --rate 48000
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/setup-deps.sh"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

if [ "${1:-}" = "cli" ]; then
  shift
  cmake -S . -B build/native "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build/native -j"$(nproc)" --target trelvox-cli >/dev/null
  exec build/native/trelvox-cli "$@"
fi

cmake -S . -B build/win32 "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
cmake --build build/win32 -j"$(nproc)" --target trelvox >/dev/null

source "$root/scripts/wine-env.sh"
if [ -z "${DISPLAY:-}" ]; then
  # No display: a virtual one, watchable with a VNC viewer if x11vnc is installed.
  export DISPLAY=:77
  if ! xdpyinfo -display "$DISPLAY" >/dev/null 2>&1; then
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    sleep 1
  fi
  echo "No DISPLAY: the editor runs on a virtual X display $DISPLAY (Xvfb)." >&2
  echo "Run this from a desktop session (or with ssh -X) to see its window;" >&2
  echo "or watch it here with: x11vnc -display $DISPLAY, then a VNC viewer on port 5900." >&2
fi
"$root/scripts/wine-prefix.sh"
# The codec programs the editor runs for MP3, FLAC and Ogg Vorbis (built once, then cached).
"$root/scripts/register-codecs.sh" --programs-only
# Paths given here are Linux paths: Wine sees them on its Z: drive.
args=()
for a in "$@"; do
  if [ -e "$a" ]; then args+=("$(winepath -w "$(realpath "$a")" 2>/dev/null)"); else args+=("$a"); fi
done
exec wine build/win32/trelvox.exe "${args[@]}"
