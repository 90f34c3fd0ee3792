#!/usr/bin/env bash
# Installs the Debian packages Tessaline needs to build, run and test, when they are missing: with
# fonts for Chinese, Japanese and Korean and for emoji, beside the Latin, Greek, Cyrillic and
# Arabic of the default fonts, so the grid shows tags of any script; and the FUSE drivers and
# formatters of exFAT and FAT32, for the tests that copy and rename onto such disks; and the tools
# the Debian package is made and checked with (the icons are rendered and the man page of
# tessaline-cli generated at build time).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev zlib1g-dev libxxhash-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  python3 python3-mutagen libtag1-dev lame
  clang libclang-rt-14-dev clang-format
  xvfb xauth openbox imagemagick xdg-utils
  fonts-noto-cjk fonts-noto-color-emoji
  exfat-fuse exfatprogs fusefat dosfstools fuse mount
  dpkg-dev file desktop-file-utils librsvg2-bin man-db xdotool
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
