#!/usr/bin/env bash
# Writes settings through the registry store under Wine and checks with `wine reg query` that they
# are REG_SZ values in the roots they belong to; then reads values stored under the machine root only.
set -euo pipefail
exe="$1"
source "$(dirname "$0")/../../scripts/wine-env.sh"
key='Software\Holvane\Trelvox\TvProbe'
fail() { echo "FAIL: $*"; exit 1; }
query() {  # root, value → the line of `reg query`
  wine reg query "$1\\$key" /v "$2" 2>/dev/null | tr -d '\r' | grep -E "^ +$2 +" || true
}
wine reg delete "HKCU\\$key" /f >/dev/null 2>&1 || true
wine reg delete "HKLM\\$key" /f >/dev/null 2>&1 || true

TV_REGISTRY_PROBE=1 wine "$exe" --gtest_filter='RegistryProbe.WriteForQuery' >/dev/null || fail "probe writer"
[[ "$(query HKCU PlaySpeed)" =~ REG_SZ\ +2$ ]] || fail "PlaySpeed: $(query HKCU PlaySpeed)"
[[ "$(query HKCU PlayRepeat)" =~ REG_SZ\ +0$ ]] || fail "PlayRepeat: $(query HKCU PlayRepeat)"
[[ "$(query HKCU SaveAsFormat)" =~ REG_SZ\ +wav$ ]] || fail "SaveAsFormat"
[[ "$(query HKCU SoundOutDevice)" =~ REG_SZ\ +3$ ]] || fail "SoundOutDevice (user)"
[[ "$(query HKLM SoundOutDevice)" =~ REG_SZ\ +3$ ]] || fail "SoundOutDevice (machine)"
[ -z "$(query HKLM PlaySpeed)" ] || fail "a user-only value reached the machine root"
echo "REG_SZ values in their roots: ok"

wine reg add "HKLM\\$key" /v Fallback /t REG_SZ /d "from machine" /f >/dev/null
wine reg add "HKLM\\$key" /v FallbackInt /t REG_SZ /d 17 /f >/dev/null
wine reg add 'HKLM\Software\Holvane\Components\TvProbeCodec' /v Path /t REG_SZ /d 'C:\Machine\Codec' /f >/dev/null
wine reg add 'HKCU\Software\Holvane\Components\TvProbeCodec' /v Path /t REG_SZ /d 'C:\User\Codec' /f >/dev/null
TV_REGISTRY_PROBE=1 wine "$exe" --gtest_filter='RegistryProbe.ReadMachineFallback' | grep -q "1 test.*PASSED\|PASSED.*1 test" \
  || fail "machine-root fallback"
echo "machine-root fallback: ok"
wine reg delete "HKCU\\$key" /f >/dev/null 2>&1 || true
wine reg delete "HKLM\\$key" /f >/dev/null 2>&1 || true
wine reg delete 'HKLM\Software\Holvane\Components\TvProbeCodec' /f >/dev/null 2>&1 || true
wine reg delete 'HKCU\Software\Holvane\Components\TvProbeCodec' /f >/dev/null 2>&1 || true
