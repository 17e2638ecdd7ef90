#!/usr/bin/env bash
# Sets up and starts the program. Until the editor's window arrives this is the engine's command-line
# face, trelvox-cli: with no arguments it prints its usage; any arguments go to it, e.g.
#   scripts/run.sh info song.wav
#   scripts/run.sh convert song.wav song-48k.wav --rate 48000
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
"$root/scripts/setup-deps.sh"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S . -B build/native "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/native -j"$(nproc)" --target trelvox-cli >/dev/null
exec build/native/trelvox-cli "$@"
