#!/usr/bin/env bash
# Runs a command on a virtual X display of its own (1280x800x24).
#
# The server is given a display number: it then takes that number's lock
# file before it touches the number's sockets, so servers started side by
# side never share a display. (Left to choose one itself, with -displayfd,
# it takes no lock, and two servers starting at once can remove each
# other's socket.) A number that is taken makes the server stop; the next
# one is tried.
#
#   run_in_xvfb.sh COMMAND [ARGUMENTS...]
set -euo pipefail
for tool in Xvfb xprop; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 77; }
done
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

# Starts a server on display $1; true once it answers (60 s at most), false
# when it stopped (the number is taken).
start_server() {
  # No reset when the last client leaves: a client connecting then would
  # find no server.
  Xvfb ":$1" -noreset -screen 0 1280x800x24 -nolisten tcp 2>"$work/server.txt" &
  server=$!
  for _ in $(seq 600); do
    kill -0 "$server" 2>/dev/null || break
    # Ours once the lock holds its process.
    if [ "$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)" = "$server" ] &&
       DISPLAY=":$1" XAUTHORITY=/dev/null xprop -root >/dev/null 2>&1; then
      kill -0 "$server" 2>/dev/null && return 0
      break
    fi
    sleep 0.1
  done
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=
  return 1
}

display=
first=$((100 + RANDOM % 800))
for i in $(seq 0 99); do
  n=$((first + i))
  [ -e "/tmp/.X$n-lock" ] && continue
  if start_server "$n"; then
    display=$n
    break
  fi
done
if [ -z "$display" ]; then
  echo "the virtual display did not start" >&2
  cat "$work/server.txt" >&2 || true
  exit 1
fi
status=0
DISPLAY=":$display" XAUTHORITY=/dev/null "$@" || status=$?
exit "$status"
