#!/usr/bin/env bash
# Makes the Wine prefix the tests and the editor run in (if it does not exist yet): fonts that
# Debian's Wine does not load by itself, and a virtual desktop so that windows appear at once on a
# bare X server.
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i </dev/null >/dev/null 2>&1 || true
  wineserver -w
  fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  for f in tahoma.ttf tahomabd.ttf marlett.ttf; do
    [ -f /usr/share/wine/fonts/$f ] && cp /usr/share/wine/fonts/$f "$fonts/"
  done
  tmp="$(mktemp --suffix=.reg)"
  cat >"$tmp" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\Explorer]
"Desktop"="Default"

[HKEY_CURRENT_USER\Software\Wine\Explorer\Desktops]
"Default"="1024x768"
REG
  wine regedit /S "$(winepath -w "$tmp")" </dev/null >/dev/null 2>&1 || true
  wineserver -w
  rm -f "$tmp"
fi
