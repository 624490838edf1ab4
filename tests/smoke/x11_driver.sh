# Drives a program of the window library on an X display with xdotool,
# finding its controls in the control map the window library writes (see
# uibase/README.md). Sourced by the smoke tests; they set:
#   map       the control map file (UIBASE_CONTROL_MAP of the program)
#   pid       the program's process
#   errors    the file that holds the program's standard error
#   shots     the folder for screenshots
#   wait_seconds  (optional) how long each wait may take, 60 by default
# Every wait polls until what it waits for shows or its time is up: a
# click is followed by a wait for the state it changes, never by a fixed
# pause. SMOKE_HOLD_BEFORE_CLICK=SECONDS stops the program from just before each
# click for that long, as a loaded machine may (to check the waits).

# fail MESSAGE: says what went wrong and ends (the caller's exit trap
# calls show_state).
fail() {
  echo "FAIL: $* (after ${SECONDS} s)" >&2
  exit 1
}

# show_state: what helps to see why a run failed.
show_state() {
  echo "--- control map:" >&2
  cat "$map" >&2 2>/dev/null || echo "(none written)" >&2
  echo "--- program's standard error:" >&2
  cat "$errors" >&2 2>/dev/null || true
}

# lines NAME [TITLE [TEXT]]: the map's lines of the controls named NAME (in
# windows titled TITLE, showing TEXT), oldest window first. An empty NAME
# matches unnamed controls.
lines() {
  [ -f "$map" ] || return 0
  # Through the environment: awk -v would take backslashes as escapes.
  N="$1" T="${2-}" X="${3-}" awk -F'\t' \
    '$2 == ENVIRON["N"] && (ENVIRON["T"] == "" || $1 == ENVIRON["T"]) &&
     (ENVIRON["X"] == "" || $8 == ENVIRON["X"])' "$map"
}

alive() { kill -0 "$pid" 2>/dev/null; }

# wait_for NAME [TITLE [TEXT]]: until the control shows and is enabled;
# prints its line (of the newest window).
wait_for() {
  local line
  local give_up=$((SECONDS + ${wait_seconds:-60}))
  while :; do
    line=$(lines "$@" | awk -F'\t' '$7 ~ /^e/' | tail -n 1)
    if [ -n "$line" ]; then
      printf '%s\n' "$line"
      return 0
    fi
    alive || fail "the program ended while waiting for '$*'"
    [ "$SECONDS" -lt "$give_up" ] || fail "timed out waiting for '$*'"
    sleep 0.1
  done
}

# wait_state NAME STATE [TITLE]: until the control's state column (of the
# newest window) reads STATE, e.g. "es" for enabled and ticked.
wait_state() {
  local state
  local give_up=$((SECONDS + ${wait_seconds:-60}))
  while :; do
    state=$(lines "$1" "${3-}" | tail -n 1 | cut -f 7)
    [ "$state" = "$2" ] && return 0
    alive || fail "the program ended while waiting for '$1' to be '$2'"
    [ "$SECONDS" -lt "$give_up" ] || fail "timed out waiting for '$1' to be '$2' (it is '$state')"
    sleep 0.1
  done
}

# wait_gone NAME [TITLE]: until no such control shows.
wait_gone() {
  local give_up=$((SECONDS + ${wait_seconds:-60}))
  while [ -n "$(lines "$@")" ]; do
    alive || return 0
    [ "$SECONDS" -lt "$give_up" ] || fail "timed out waiting for '$*' to go"
    sleep 0.1
  done
}

# wait_text NAME PATTERN [TITLE]: until the control's text matches the
# extended regular expression PATTERN; prints the text.
wait_text() {
  local text
  local give_up=$((SECONDS + ${wait_seconds:-60}))
  while :; do
    text=$(lines "$1" "${3-}" | tail -n 1 | cut -f 8)
    if [[ $text =~ $2 ]]; then
      printf '%s\n' "$text"
      return 0
    fi
    alive || fail "the program ended while waiting for '$1' to read '$2'"
    [ "$SECONDS" -lt "$give_up" ] || fail "timed out waiting for '$1' to read '$2' (it reads '$text')"
    sleep 0.1
  done
}

# title_of NAME: the title of the newest window holding control NAME.
title_of() {
  local line
  line=$(wait_for "$1") || exit 1
  cut -f 1 <<<"$line"
}

# click NAME [TITLE [TEXT]]: clicks the centre of the control once it is shown
# and enabled.
click() {
  local line
  line=$(wait_for "$@") || exit 1
  click_line "$line"
}

# click_in_row NAME KEY TEXT: clicks control NAME in the row of control KEY
# showing TEXT (the one whose centre lies at the same height, in the same
# window).
click_in_row() {
  local key line
  key=$(wait_for "$2" "" "$3") || exit 1
  line=$(lines "$1" "$(cut -f 1 <<<"$key")" |
    awk -F'\t' -v y="$(cut -f 4 <<<"$key")" '$4 == y && $7 ~ /^e/' | tail -n 1)
  [ -n "$line" ] || fail "no $1 in the row of $2 '$3'"
  click_line "$line"
}

# title_at X Y: the title of the top-level window X shows at that screen
# point (empty when none or untitled).
title_at() {
  local id
  id=$(xdotool mousemove "$1" "$2" getmouselocation --shell | sed -n 's/^WINDOW=//p')
  [ -n "$id" ] || return 0
  xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' || return 0
  xdotool getwindowname "$id" 2>/dev/null || true
}

# click_line LINE: clicks the centre of the control of a line of the map, once
# X shows the control's window there (a window the program has just opened
# may not be mapped yet).
click_line() {
  local title x y
  title=$(cut -f 1 <<<"$1")
  x=$(cut -f 3 <<<"$1")
  y=$(cut -f 4 <<<"$1")
  local give_up=$((SECONDS + ${wait_seconds:-60}))
  while [ -n "$title" ] && [ "$(title_at "$x" "$y")" != "$title" ]; do
    alive || fail "the program ended while waiting for its window '$title' to show"
    [ "$SECONDS" -lt "$give_up" ] || fail "timed out waiting for X to show '$title' at $x,$y"
    sleep 0.1
  done
  if [ -n "${SMOKE_HOLD_BEFORE_CLICK:-}" ]; then
    # The program runs under timeout(1), which leads its own process group;
    # it stays stopped while the script goes on.
    kill -STOP -- "-$pid"
    xdotool mousemove "$x" "$y" click 1
    (sleep "$SMOKE_HOLD_BEFORE_CLICK"; kill -CONT -- "-$pid" 2>/dev/null) &
  else
    xdotool mousemove "$x" "$y" click 1
  fi
}

# shot NAME: the whole screen into $shots/NAME.png, made from a quick dump in
# the background (the caller waits for its jobs before it ends).
shot() {
  mkdir -p "$shots"
  if xwd -root -silent -out "$shots/$1.xwd"; then
    (convert "xwd:$shots/$1.xwd" "$shots/$1.png" || echo "no screenshot $1" >&2
     rm -f "$shots/$1.xwd") &
  fi
}
