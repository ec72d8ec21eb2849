# SPDX-License-Identifier: GPL-2.0-or-later
# Sourced by the tests that run the game in a window under a display of their own: a work
# folder removed at the end with every program the test started, skip and fail, the display,
# and the runs of the game with waits that poll for what they wait for.
#
# Every wait has a deadline far beyond what the program needs on a slow, loaded machine with a
# sanitized build: a test fails when something does not happen at all, never because it happened
# late. Intervals are checked in the game's own time (the trace's "t", the recording's stamps),
# which no load can change.
#
# The test sets GORBEL (the program), DATA (the game files) and TITLE (the start of the window's
# title) before it starts a run; FAIL_SHOW may name a function that prints what helps when it
# fails.
set -u

WORK=$(mktemp -d)
# The practice record of the person running the tests stays out of it: the window's runs keep
# theirs in the work folder.
export XDG_DATA_HOME="$WORK/data-home"
XVFB_PID=""
GAME_PID=""
OTHER_PIDS=()  # a window manager, a second window
RUN=""
# The generous deadlines, in seconds.
SHOW_LIMIT=30  # a window, a screen, a panel: appears within this
END_LIMIT=15   # the program ends within this once told to

cleanup() {
  [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null
  local p
  for p in "${OTHER_PIDS[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

skip() {
  echo "SKIPPED: $*"
  exit 77
}
fail() {
  echo "FAILED: $*"
  if [ -n "${FAIL_SHOW:-}" ]; then
    "$FAIL_SHOW"
  else
    local f
    for f in "$WORK"/*/err.txt; do [ -s "$f" ] && { echo "--- $f"; tail -20 "$f"; }; done
  fi
  exit 1
}

# start_xvfb DIR: starts an Xvfb on a display number nobody uses (it finds one itself and tells
# it on fd 3), leaving its number in DIR/display and its output in DIR/xvfb.log; sets XVFB_PID
# and exports DISPLAY. Returns 1 when it does not start.
start_xvfb() {
  local dir=$1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq $((SHOW_LIMIT * 20))); do
    grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null || return 1
  export DISPLAY=":$(cat "$dir/display")"
}

# need_display: a display of the test's own, with xdotool to type at it; skips (77) only where
# Xvfb is not there or cannot start.
need_display() {
  command -v Xvfb >/dev/null || skip "Xvfb is not installed"
  command -v xdotool >/dev/null || fail "xdotool is not installed"
  start_xvfb "$WORK" || skip "Xvfb cannot start: $(tail -2 "$WORK/xvfb.log" | tr '\n' ' ')"
  until_true "$SHOW_LIMIT" eval 'xdotool getdisplaygeometry >/dev/null 2>&1' ||
    fail "Xvfb started on $DISPLAY but does not answer"
  export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
}

# until_true SECONDS COMMAND...: until COMMAND succeeds; 1 when it does not in time.
until_true() {
  local limit=$(($1 * 20))
  shift
  for _ in $(seq "$limit"); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}

# start NAME [gorbel options]: runs the game in $WORK/NAME (RUN; its screenshot folder), with
# its output in out.txt and err.txt there. Its settings are its own (XDG_CONFIG_HOME in RUN)
# unless CONFIG_HOME names a folder shared by the runs.
start() {
  local name=$1
  shift
  RUN="$WORK/$name"
  mkdir -p "$RUN"
  (cd "$RUN" && XDG_CONFIG_HOME="${CONFIG_HOME:-$RUN/config}" exec "$GORBEL" "$@" \
    >"$RUN/out.txt" 2>"$RUN/err.txt") &
  GAME_PID=$!
}

# The trace so far: while the game runs it is written beside its name
# (.trace.jsonl.tmp-PID-XXXXXX), which replaces trace.jsonl once complete.
trace_now() { cat "$RUN"/trace.jsonl "$RUN"/.trace.jsonl.tmp-* 2>/dev/null; }
trace_count() { trace_now | grep -cF -- "$1"; }

# wait_for TEXT [COUNT]: until the run's trace has TEXT on COUNT (1) lines.
wait_for() {
  local text=$1 count=${2:-1}
  for _ in $(seq $((SHOW_LIMIT * 20))); do
    [ "$(trace_count "$text")" -ge "$count" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $text"
    sleep 0.05
  done
  fail "no $text in the trace (x$count) within $SHOW_LIMIT s"
}

# still WHAT: the game stands still: its trace gets no new line for 2 s (a game in play has a
# head step at least every 1.2 s of its time), found within the deadline, which waits out what
# the game still had in hand.
still() {
  local lines
  for _ in $(seq $((SHOW_LIMIT / 2))); do
    lines=$(trace_now | wc -l)
    sleep 2
    [ "$(trace_now | wc -l)" -eq "$lines" ] && return 0
  done
  fail "the game went on $1: $(trace_now | tail -2)"
}

# window_named REGEX: the first window whose title matches, once there is one.
window_named() {
  local w
  for _ in $(seq $((SHOW_LIMIT * 20))); do
    w=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  return 1
}
window() { window_named "^$TITLE"; }

# focus: the game's window, once there is one, takes the keyboard; W is its id.
focus() {
  W=$(window) || fail "no window appeared"
  xdotool windowfocus --sync "$W" 2>/dev/null
}

# ended_within [SECONDS]: waits for the game's end and leaves its exit status in STATUS; fails
# when it does not end in time.
ended_within() {
  local limit=${1:-$END_LIMIT}
  for _ in $(seq $((limit * 20))); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      wait "$GAME_PID"
      STATUS=$?
      GAME_PID=""
      return 0
    fi
    sleep 0.05
  done
  fail "the game did not end within $limit s"
}

key() { xdotool key --clearmodifiers "$@"; }

# replays_exactly WHAT: the run's recording (rec.txt), replayed by the headless host, gives the
# live run's trace.
replays_exactly() {
  "$GORBEL" --headless --script "$RUN/rec.txt" --data "$DATA" --trace "$RUN/replay.jsonl" \
    >"$RUN/replay.txt" 2>&1 || fail "the replay of $1 failed: $(cat "$RUN/replay.txt")"
  cmp -s "$RUN/trace.jsonl" "$RUN/replay.jsonl" ||
    fail "the replay of $1 differs: $(diff "$RUN/trace.jsonl" "$RUN/replay.jsonl" | head -4)"
}
