#!/usr/bin/env bash
# Runs a Windows program in the build's Wine prefix (ctest's emulator for the cross-built tests).
source "$(dirname "$0")/wine-env.sh"
exec wine "$@"
