#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # program
  libcrypto++-dev librapidxml-dev libfreeimage-dev libfreeimageplus-dev libtiff-dev zlib1g-dev
  # program: web pages and folders open in the desktop's applications (xdg-open, gio)
  xdg-utils libglib2.0-bin
  # window library and resources
  libcairo2-dev libpango1.0-dev libx11-dev libzip-dev fonts-wqy-microhei
  # file-type icons: content types and the desktop's icon theme
  libglib2.0-dev shared-mime-info adwaita-icon-theme
  # tests: real file systems, a reference reader, a virtual display
  xvfb xauth xdotool x11-utils x11-apps openbox ntfs-3g dosfstools mtools exfatprogs exfat-fuse fusefat sleuthkit fdisk util-linux
  # tests: real files of the formats the deep scan recovers
  imagemagick flac lame vorbis-tools p7zip-full zip
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}" >&2
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
