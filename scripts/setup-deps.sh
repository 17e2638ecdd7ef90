#!/usr/bin/env bash
# Installs what building and testing need on Debian 12: compilers (native, clang for fuzzing,
# mingw-w64 i686 with posix threads), GoogleTest sources, Wine (32-bit) with the 32-bit GStreamer
# plugins its DirectShow decoders use, Xvfb, the reference audio tools the interoperability tests
# compare against, dpkg-dev for the codec programs that scripts/build-codecs.sh builds from
# Debian's source packages, and locales (scripts/run.sh runs the editor under fr_FR.UTF-8). Safe to
# run again.
set -euo pipefail
packages=(
  build-essential cmake ninja-build clang libclang-rt-14-dev googletest
  g++-mingw-w64-i686-posix mingw-w64-i686-dev
  wine wine32:i386 fonts-wine xvfb x11-utils imagemagick xauth pulseaudio pulseaudio-utils
  gstreamer1.0-plugins-base:i386 gstreamer1.0-plugins-good:i386 gstreamer1.0-plugins-ugly:i386 gstreamer1.0-libav:i386
  sox libsox-fmt-all ffmpeg sndfile-programs flac lame mpg123 vorbis-tools libgsm-tools espeak-ng
  python3 python3-numpy dpkg-dev locales
  id3v2 eyed3 python3-mutagen python3-feedparser libimage-exiftool-perl libxml2-utils
  python3-libdiscid libcdio-utils libcddb-perl
  genisoimage xorriso p7zip-full python3-pycdlib
  python3-aiosmtpd python3-pyftpdlib
  rubberband-cli
  parallel slurm-wlm munge
)
missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  missing=(all)
else
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
fi
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO dpkg --add-architecture i386
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${packages[@]}" >/dev/null
