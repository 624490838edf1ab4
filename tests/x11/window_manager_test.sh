#!/usr/bin/env bash
# Runs the window-manager tests of the X11 host on a virtual display under
# openbox.
#
#   window_manager_test.sh TEST_PROGRAM [gtest arguments]
set -euo pipefail
program=${1:?usage: window_manager_test.sh TEST_PROGRAM}
shift
if [ -z "${DISPLAY:-}" ] || [ "${WM_TEST_IN_XVFB:-}" != 1 ]; then
  for tool in Xvfb openbox xprop xdotool; do
    command -v "$tool" >/dev/null || { echo "missing $tool"; exit 77; }
  done
  exec env WM_TEST_IN_XVFB=1 "$(dirname "$0")/../support/run_in_xvfb.sh" "$0" "$program" "$@"
fi
export LC_ALL=C.UTF-8
work=$(mktemp -d "${TMPDIR:-/tmp}/wm-test.XXXXXX")
wm=
cleanup() {
  if [ -n "$wm" ]; then
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# Its own settings: none of the user's.
HOME=$work openbox --sm-disable >"$work/openbox.txt" 2>&1 &
wm=$!
# Waits up to 60 s for the root window's property $1 to match $2, asking
# again with the command after them every half second when there is one.
root_has() {
  local property=$1 pattern=$2
  shift 2
  for i in $(seq 600); do
    if [ $# -gt 0 ] && [ $((i % 5)) = 1 ]; then "$@"; fi
    xprop -root "$property" 2>/dev/null | grep -q "$pattern" && return 0
    kill -0 "$wm" 2>/dev/null || { cat "$work/openbox.txt" >&2; exit 1; }
    sleep 0.1
  done
  echo "openbox did not answer: $property" >&2
  cat "$work/openbox.txt" >&2
  exit 1
}
# The manager announces itself on the root window before it handles
# requests: one that reaches it meanwhile (a window's map request) may be
# left unhandled. It handles them once it has switched desktops at our
# asking, there and back.
root_has _NET_SUPPORTING_WM_CHECK 'window id'
for desktop in 1 0; do
  root_has _NET_CURRENT_DESKTOP "= $desktop\$" xdotool set_desktop "$desktop"
done
"$program" "$@"
