#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (1280x800x24). The server
# picks a free display number itself and tells it (-displayfd), so that
# tests started side by side never share or race for a display.
#
#   run_in_xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
command -v Xvfb >/dev/null || { echo "missing Xvfb"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/xvfb.XXXXXX")
server=
cleanup() {
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/server.txt" &
server=$!
display=
read -r -t 60 display <"$work/display" || true
if [ -z "$display" ]; then
  echo "the virtual display did not start" >&2
  cat "$work/server.txt" >&2
  exit 1
fi
status=0
DISPLAY=":$display" XAUTHORITY=/dev/null "$@" || status=$?
exit "$status"
