#!/usr/bin/env bash
# Sets up and starts the program.
#   scripts/run.sh [FILE…]        builds trelvox.exe and starts the editor under Wine, on $DISPLAY;
#                                 with no display it starts a virtual one (Xvfb) and says so. While
#                                 an editor runs, a second run.sh hands its files over to it at once.
#   scripts/run.sh cli ARGS…      the engine's command-line face, trelvox-cli, e.g.
#                                 scripts/run.sh cli info song.wav
#                                 scripts/run.sh cli convert song.wav song-48k.wav --rate 48000
# The editor's own messages and Wine's (sound-system warnings, the encoders' banners) go to
# build/win32/trelvox.log; what is shown here is the build's progress and anything that went wrong.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/setup-deps.sh"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)

# The progress of a build read from its output ("[n/m] …" lines): on one line on a terminal, else a
# line per tenth.
show_progress() {  # what
  local line step=-1 shown=0 done_ total percent
  while IFS= read -r line; do
    [[ "$line" =~ ^\[([0-9]+)/([0-9]+)\] ]] || continue
    done_="${BASH_REMATCH[1]}" total="${BASH_REMATCH[2]}"
    [ "$done_" -gt 0 ] || continue  # "[0/n]": the build's own checks, nothing built yet
    percent=$((done_ * 100 / total))
    if [ -t 2 ]; then
      printf '\r%s: %3d%% (%d/%d)' "$1" "$percent" "$done_" "$total" >&2
      shown=1
    elif [ $((percent / 10)) -ne "$step" ]; then
      step=$((percent / 10))
      printf '%s: %d%% (%d/%d)\n' "$1" "$percent" "$done_" "$total" >&2
    fi
  done
  if [ "$shown" -eq 1 ]; then printf '\n' >&2; fi
  return 0
}
# Builds a target with its progress shown; the compiler's output only when the build fails.
build_target() {  # folder, target, what
  local log status
  log="$(mktemp)"
  set +e
  cmake --build "$1" -j"$(nproc)" --target "$2" 2>&1 | tee "$log" | show_progress "$3"
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "The build of $2 failed:" >&2
    tail -n 60 "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}

if [ "${1:-}" = "cli" ]; then
  shift
  cmake -S . -B build/native "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  build_target build/native trelvox-cli "Building trelvox-cli"
  exec build/native/trelvox-cli "$@"
fi

cmake -S . -B build/win32 "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" >/dev/null
build_target build/win32 trelvox "Building trelvox.exe"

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
# The codec programs the editor runs for MP3, FLAC and Ogg Vorbis (built once, with its progress
# shown, then cached). The registration does not wait for the Wine server to end: a running editor
# keeps it up.
"$root/scripts/register-codecs.sh" --programs-only \
  2> >(grep -vE '^register-codecs: .* registered|^\[build-codecs +[0-9]+s\] cached:' >&2)

# Wine's own dialogs (file dialogs, questions) speak the locale's language: French, like the editor.
french_locale() {
  locale -a 2>/dev/null | grep -qiE '^fr_FR\.utf-?8$' && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  if [ -f /etc/locale.gen ] && command -v locale-gen >/dev/null; then
    echo "Generating the French locale fr_FR.UTF-8 (once)…" >&2
    if $sudo sed -i -E 's/^#[[:space:]]*(fr_FR\.UTF-8[[:space:]]+UTF-8)/\1/' /etc/locale.gen &&
       { grep -qE '^fr_FR\.UTF-8[[:space:]]+UTF-8' /etc/locale.gen ||
         echo 'fr_FR.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null; } &&
       $sudo locale-gen >/dev/null 2>&1; then
      return 0
    fi
  fi
  echo "The French locale fr_FR.UTF-8 could not be generated: Wine's own dialogs stay in English." >&2
  return 1
}
locale_env=()
if french_locale; then locale_env=(LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8); fi

# Paths given here are Linux paths: Wine sees them on its Z: drive.
args=()
for a in "$@"; do
  if [ -e "$a" ]; then args+=("$(winepath -w "$(realpath "$a")" 2>/dev/null)"); else args+=("$a"); fi
done
log="$root/build/win32/trelvox.log"
printf '\n== %s: trelvox.exe %s\n' "$(date '+%F %T')" "${args[*]:-}" >>"$log"
set +e
env "${locale_env[@]}" wine build/win32/trelvox.exe "${args[@]}" >>"$log" 2>&1 </dev/null
status=$?
set -e
if [ "$status" -ne 0 ]; then
  echo "The editor ended with status $status; its last messages ($log):" >&2
  grep -vE '^ALSA lib |Read access denied for device' "$log" | tail -n 20 >&2
fi
exit "$status"
