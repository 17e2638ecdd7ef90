#!/usr/bin/env bash
# Builds the codec programs that the Wine tests register as components, for 32-bit Windows with the
# project's mingw-w64 toolchain, from Debian's source packages: LAME (lame.exe), FLAC (flac.exe) and
# FAAD2 (faad.exe, the AAC decoder), and libogg + libvorbis as static libraries under the small Ogg
# Vorbis encoder and decoder of scripts/codecs (oggenc.exe, oggdec.exe). Static executables: they
# need no DLL beside them.
# (The vorbis-tools source archive is not on the package mirror, only its .dsc, hence the two small
# Ogg programs of our own over Debian's libraries; they take oggenc's and oggdec's options.)
#
# The executables land in ${TV_CODEC_CACHE:-/var/cache/trelvox-codecs}/<key>/, where the key names
# the Debian source versions and a hash of this script and of scripts/codecs; a second run with
# the same key does nothing.
#   build-codecs.sh          build if needed, print the folder on the last line
#   build-codecs.sh --dir    print the folder without building (exit 1 if it is not built)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cache_root="${TV_CODEC_CACHE:-/var/cache/trelvox-codecs}"
# Without the right to write there (not root), the user's own cache.
if [ -z "${TV_CODEC_CACHE:-}" ] && ! mkdir -p "$cache_root" 2>/dev/null; then
  cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/trelvox-codecs"
fi
host=i686-w64-mingw32
export CC="$host-gcc-posix" CXX="$host-g++-posix" AR="$host-ar" RANLIB="$host-ranlib" STRIP="$host-strip"
jobs="${TV_CODEC_JOBS:-$(nproc)}"
started=$SECONDS
say() { printf '[build-codecs %4ds] %s\n' "$((SECONDS - started))" "$*" >&2; }

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"

# apt-get source needs a deb-src entry for bookworm main; Debian's images carry only binary ones.
has_deb_src() {
  grep -rqsE '^(deb-src[[:space:]].*bookworm[[:space:]].*main|Types:.*deb-src)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null
}
source_version() {  # package → the newest source version apt knows
  apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -n1
}
versions_known() {
  local p
  for p in lame flac libogg libvorbis faad2; do [ -n "$(source_version "$p")" ] || return 1; done
}
if ! has_deb_src; then
  [ "${1:-}" = --dir ] && exit 1
  say "adding a deb-src entry for bookworm main"
  $SUDO tee /etc/apt/sources.list.d/trelvox-deb-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
fi
if ! versions_known; then
  [ "${1:-}" = --dir ] && exit 1
  say "apt-get update"
  $SUDO apt-get update -qq -o DPkg::Lock::Timeout=600
fi
v_lame="$(source_version lame)"
v_flac="$(source_version flac)"
v_ogg="$(source_version libogg)"
v_vorbis="$(source_version libvorbis)"
v_faad="$(source_version faad2)"
own_hash="$(cat "$0" "$root"/scripts/codecs/* | sha256sum | cut -c1-12)"
key="lame-${v_lame}_flac-${v_flac}_ogg-${v_ogg}_vorbis-${v_vorbis}_faad-${v_faad}_${own_hash}"
key="${key//[^A-Za-z0-9._+-]/_}"
out="$cache_root/$key"
programs=(lame.exe flac.exe oggenc.exe oggdec.exe faad.exe)

cached() {
  [ -f "$out/.complete" ] || return 1
  [ "${1:-}" = --dir ] || say "cached: $out"
  echo "$out"
}
cached "$@" && exit 0
[ "${1:-}" = --dir ] && exit 1

# One build at a time per cache; whoever waited finds the folder made.
mkdir -p "$cache_root"
exec 9>"$cache_root/.lock"
flock 9
cached "$@" && exit 0
work="$(mktemp -d "$cache_root/work.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cd "$work"

say "fetching sources: lame $v_lame, flac $v_flac, libogg $v_ogg, libvorbis $v_vorbis, faad2 $v_faad"
apt-get source -qq --download-only "lame=$v_lame" "flac=$v_flac" "libogg=$v_ogg" "libvorbis=$v_vorbis" \
  "faad2=$v_faad" >/dev/null 2>&1 || apt-get source -q --download-only "lame=$v_lame" "flac=$v_flac" \
  "libogg=$v_ogg" "libvorbis=$v_vorbis" "faad2=$v_faad"
# apt checked every file against the signed Sources index; dpkg-source has no keyring for the
# uploaders' signatures.
for dsc in *.dsc; do dpkg-source -q --no-check -x "$dsc" >/dev/null; done
src_lame="$(ls -d lame-*/)" src_flac="$(ls -d flac-*/)"
src_ogg="$(ls -d libogg-*/)" src_vorbis="$(ls -d libvorbis-*/)" src_faad="$(ls -d faad2-*/)"
prefix="$work/prefix"

# Small, fast, static: no shared libraries, no documentation, programs only where needed.
common=(--host="$host" --prefix="$prefix" --disable-shared --enable-static --disable-dependency-tracking
        --disable-silent-rules -q)
# -msse: LAME's SSE quantiser (Debian patches its Makefile.am with this flag; the shipped
# Makefile.in lacks it, and automake is not rerun here).
export CFLAGS="-O2 -msse" CXXFLAGS="-O2"
# "--static" reaches gcc through libtool (which keeps "-static" for itself): no libgcc or
# winpthread DLL beside the programs.
export LDFLAGS="--static -s"
log="$work/log"
mkdir -p "$log"
step() {  # name, command… — quiet unless it fails
  local name="$1"; shift
  if ! "$@" >"$log/$name" 2>&1; then
    tail -n 40 "$log/$name" >&2
    say "FAILED: $name"
    exit 1
  fi
}

build_lame() {
  cd "$work/$src_lame"
  step lame-configure ./configure "${common[@]}" --disable-decoder --disable-gtktest \
    --disable-analyzer-hooks --disable-nasm --disable-mp3x --disable-mp3rtp --with-fileio=lame
  step lame-make-lib make -j"$1" -C libmp3lame
  step lame-make-frontend make -j"$1" -C frontend
  cp frontend/lame.exe "$work/"
}
build_flac() {
  cd "$work/$src_flac"
  step flac-configure ./configure "${common[@]}" --disable-ogg --disable-cpplibs --disable-doxygen-docs \
    --disable-xmms-plugin --disable-examples --disable-oggtest --disable-rpath \
    --disable-stack-smash-protection --disable-version-from-git
  step flac-make-lib make -j"$1" -C src/libFLAC
  step flac-make-share make -j"$1" -C src/share
  step flac-make-program make -j"$1" -C src/flac
  cp src/flac/flac.exe "$work/"
}
build_vorbis() {
  cd "$work/$src_ogg"
  step ogg-configure ./configure "${common[@]}"
  step ogg-make make -j"$1" -C src
  step ogg-install sh -c 'make -C src install && make -C include install'
  cd "$work/$src_vorbis"
  step vorbis-configure ./configure "${common[@]}" --with-ogg="$prefix" --disable-oggtest --disable-docs \
    --disable-examples
  step vorbis-make make -j"$1" -C lib libvorbis.la libvorbisenc.la libvorbisfile.la
  local inc=(-isystem "$prefix/include" -isystem "$work/$src_vorbis/include")
  local libs=("$work/$src_vorbis/lib/.libs/libvorbisfile.a" "$work/$src_vorbis/lib/.libs/libvorbisenc.a"
              "$work/$src_vorbis/lib/.libs/libvorbis.a" "$prefix/lib/libogg.a")
  for tool in oggenc oggdec; do
    step "$tool" "$CXX" -std=c++20 -O2 -Wall -Wextra -Werror "${inc[@]}" "$root/scripts/codecs/$tool.cpp" \
      "${libs[@]}" -static -s -o "$work/$tool.exe"
  done
}
build_faad() {
  # Debian's faad2 source carries no configure script (its build runs autoreconf), and the library
  # and the program are a plain list of C files: compiled here directly, with the definitions the
  # configure step would make for mingw-w64 (its own getopt.h, lrintf) and the package version.
  cd "$work/$src_faad"
  local lib=(bits cfft decoder drc drm_dec error filtbank ic_predict is lt_predict mdct mp4 ms output pns
             ps_dec ps_syntax pulse specrec syntax tns hcr huffman rvlc ssr ssr_fb ssr_ipqf common sbr_dct
             sbr_e_nf sbr_fbt sbr_hfadj sbr_hfgen sbr_huff sbr_qmf sbr_syntax sbr_tf_grid sbr_dec)
  local defs=(-DSTDC_HEADERS=1 -DHAVE_STDINT_H=1 -DHAVE_INTTYPES_H=1 -DHAVE_STRING_H=1 -DHAVE_STDLIB_H=1
              -DHAVE_MEMCPY=1 -DHAVE_STRCHR=1 -DHAVE_LRINTF=1 -DHAVE_SYS_TYPES_H=1 -DHAVE_SYS_STAT_H=1
              -DHAVE_GETOPT_H=1 "-DPACKAGE_VERSION=\"${v_faad%%-*}\"")
  local srcs=()
  for f in "${lib[@]}"; do srcs+=("libfaad/$f.c"); done
  for f in mp4read audio main unicode_support; do srcs+=("frontend/$f.c"); done
  step faad "$CC" -O2 "${defs[@]}" -Iinclude -Ilibfaad "${srcs[@]}" -static -s -lm -o "$work/faad.exe"
}

# The builds side by side: much of their time goes to configure scripts, which use one core
# anyway; FLAC, the longest, may use every core.
say "building (logs in $log while it runs)"
pids=()
( build_flac "$jobs"; say "flac done" ) & pids+=($!)
( build_lame 1; say "lame done" ) & pids+=($!)
( build_vorbis 1; build_faad; say "ogg vorbis and faad done" ) & pids+=($!)
ok=1
for pid in "${pids[@]}"; do wait "$pid" || ok=0; done
[ "$ok" = 1 ] || { say "build failed"; exit 1; }

# Only system DLLs may be imported.
for exe in "${programs[@]}"; do
  deps="$("$host-objdump" -p "$work/$exe" | awk '/DLL Name:/ {print tolower($3)}' \
    | grep -vE '^(kernel32|msvcrt|user32|advapi32|shell32|ws2_32|ole32)\.dll$' || true)"
  [ -z "$deps" ] || { say "$exe needs $deps"; exit 1; }
done

staged="$work/out"
mkdir -p "$staged"
cp "${programs[@]/#/$work/}" "$staged/"
printf '%s\n' "lame $v_lame" "flac $v_flac" "libogg $v_ogg" "libvorbis $v_vorbis" "faad2 $v_faad" >"$staged/VERSIONS"
touch "$staged/.complete"
rm -rf "$out"
mv "$staged" "$out"
say "built in $((SECONDS - started)) s: $out"
echo "$out"
