#!/usr/bin/env bash
# Rebuilds the pictures of resource/skin/common from draw_skin.cc and those
# of resource/skin/wizardbar from draw_wizard.cc.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O1 -o "$tmp/draw_skin" "$here/draw_skin.cc" $(pkg-config --cflags --libs cairo) -lfreeimage
"$tmp/draw_skin" "$here/../skin/common"
g++ -std=c++20 -O1 -o "$tmp/draw_wizard" "$here/draw_wizard.cc" $(pkg-config --cflags --libs cairo)
mkdir -p "$here/../skin/wizardbar"
"$tmp/draw_wizard" "$here/../skin/wizardbar"
