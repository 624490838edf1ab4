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
# The manager is up once it announces itself on the root window.
for _ in $(seq 200); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  kill -0 "$wm" 2>/dev/null || { cat "$work/openbox.txt" >&2; exit 1; }
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id' || { echo "openbox did not start" >&2; exit 1; }
"$program" "$@"
