#!/usr/bin/env bash
# Starts the gallery on a virtual X display, checks that its window is mapped
# with its title, clicks its button with xdotool and sees the title change.
set -euo pipefail
gallery="$1"
skin="$2"
if [ -z "${DISPLAY:-}" ] || [ "${SMOKE_IN_XVFB:-}" != 1 ]; then
  exec env SMOKE_IN_XVFB=1 "$(dirname "$0")/../../tests/support/run_in_xvfb.sh" "$0" "$@"
fi
out="$(mktemp)"
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -f "$out"' EXIT
"$gallery" --skin "$skin" >"$out" 2>&1 &
pid=$!
wid="$(timeout 20 xdotool search --sync --onlyvisible --name '^uibase gallery$' | head -n1)"
[ -n "$wid" ] || { echo "gallery window not mapped"; cat "$out"; exit 1; }
echo "mapped window $wid: $(xdotool getwindowname "$wid")"
for _ in $(seq 50); do grep -q '^btnHello ' "$out" && break; sleep 0.1; done
read -r _ x y < <(grep '^btnHello ' "$out")
xdotool mousemove --sync "$x" "$y" click 1
for _ in $(seq 50); do
  if [ "$(xdotool getwindowname "$wid")" = "uibase gallery clicked 1" ]; then
    echo "click seen: $(xdotool getwindowname "$wid")"
    exit 0
  fi
  sleep 0.1
done
echo "the click did not arrive; title: $(xdotool getwindowname "$wid")"
cat "$out"
exit 1
