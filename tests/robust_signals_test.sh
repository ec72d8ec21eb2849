#!/usr/bin/env bash
# The window host killed with each ending signal (SIGHUP, SIGINT, SIGTERM) in each state:
# loading, title, play, menu, the score screen and the wait after a run-time error. Every run
# must end with status 128+N (1 after the error: the run had ended already), with its trace and
# recording complete (the trace's last line "exit" with that status, the recording's last line
# "end") and no temporary file left. A display that cannot be opened is refused with DISPLAY
# named, and a recording that cannot be written is said and makes the exit status 1.
# Usage: robust_signals_test.sh GORBEL DATA_DIR. Exit status 77 (skipped) where Xvfb cannot start.
set -u
GORBEL=$(realpath "$1")
DATA=$(realpath "$2")
TITLE="Gorbel QEX"

WORK=$(mktemp -d)
XVFB_PID=""
GAME_PID=""
cleanup() {
  [ -n "$GAME_PID" ] && kill -KILL "$GAME_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
skip() { echo "SKIPPED: $*"; exit 77; }
fail() {
  echo "FAILED: $*"
  [ -n "${RUN:-}" ] && for f in "$RUN"/*; do echo "--- $f"; tail -5 "$f"; done
  exit 1
}

# No display at all: one line naming DISPLAY and --headless, status 2.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$GORBEL" --data "$DATA" 2>"$WORK/err.txt"
STATUS=$?
[ "$STATUS" -eq 2 ] || fail "no display gave status $STATUS"
[ "$(wc -l <"$WORK/err.txt")" -eq 1 ] && grep -q 'DISPLAY.*not set.*--headless' "$WORK/err.txt" ||
  fail "no display: $(cat "$WORK/err.txt")"
echo "ok: no display"

command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v xdotool >/dev/null || skip "xdotool is not installed"
source "$(dirname "$0")/xvfb.sh"
start_xvfb "$WORK" || skip "Xvfb cannot start"
export SDL_AUDIODRIVER=dummy

# Game files whose title picture is missing: the run ends with an error at the title.
mkdir -p "$WORK/no-title"
cp "$DATA"/GORBEL1.SCR "$DATA"/GORBEL2.SCR "$DATA"/IMAGES.DAT "$WORK/no-title/"

trace_now() { cat "$RUN"/trace.jsonl* 2>/dev/null; }
wait_for() {
  for _ in $(seq 200); do
    trace_now | grep -qF -- "$1" && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $1"
    sleep 0.05
  done
  fail "no $1 in the trace"
}
focus() {
  local w=""
  for _ in $(seq 200); do
    w=$(xdotool search --name "^$TITLE" 2>/dev/null | head -1)  # the title goes on with the host keys
    [ -n "$w" ] && break
    sleep 0.05
  done
  [ -n "$w" ] || fail "no window"
  xdotool windowfocus --sync "$w" 2>/dev/null
}
key() { xdotool key --clearmodifiers "$@"; }

for sig in HUP INT TERM; do
  number=$(kill -l "$sig")
  for state in loading title play menu score error; do
    RUN="$WORK/$sig-$state"
    mkdir -p "$RUN"
    data=$DATA
    [ "$state" = error ] && data=$WORK/no-title
    (cd "$RUN" && exec "$GORBEL" --data "$data" --trace trace.jsonl --record rec.txt \
      >"$RUN/out.txt" 2>"$RUN/err.txt") &
    GAME_PID=$!
    want=$((128 + number))
    case $state in
      loading) wait_for '"ev":"startup"' ;;
      title) wait_for '"name":"title"' ;;
      play) wait_for '"name":"title"'; focus; key space; wait_for '"ev":"head"' ;;
      menu) wait_for '"name":"title"'; focus; key ctrl+p; wait_for '"name":"menu"' ;;
      score)
        wait_for '"name":"title"'; focus; key space; wait_for '"ev":"head"'
        key t; wait_for '"name":"score"'
        ;;
      error) wait_for '"ev":"exit"'; want=1 ;;
    esac
    kill -s "$sig" "$GAME_PID"
    for _ in $(seq 100); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
    kill -0 "$GAME_PID" 2>/dev/null && fail "SIG$sig in $state: the game did not end"
    wait "$GAME_PID"
    STATUS=$?
    GAME_PID=""
    [ "$STATUS" -eq "$want" ] || fail "SIG$sig in $state: status $STATUS, not $want"
    tail -1 "$RUN/trace.jsonl" 2>/dev/null | grep -qx "{\"t\":[0-9.]*,\"ev\":\"exit\",\"status\":$want}" ||
      fail "SIG$sig in $state: the trace does not end with its exit line"
    tail -1 "$RUN/rec.txt" 2>/dev/null | grep -qx '[0-9]*\.[0-9]\{6\} end' ||
      fail "SIG$sig in $state: the recording does not end with end"
    leftover=$(ls "$RUN" | grep -v -x -e trace.jsonl -e rec.txt -e out.txt -e err.txt)
    [ -z "$leftover" ] || fail "SIG$sig in $state: left $leftover"
  done
  echo "ok: SIG$sig in every state"
done

# A recording that cannot be written: said with its name, the game goes on to its end, and a
# normal quit (Ctrl-C in play) exits 1; the trace is complete and says so too.
RUN="$WORK/record-full"
mkdir -p "$RUN"
(cd "$RUN" && exec "$GORBEL" --data "$DATA" --trace trace.jsonl --record /dev/full \
  >"$RUN/out.txt" 2>"$RUN/err.txt") &
GAME_PID=$!
wait_for '"name":"title"'
focus
key space
wait_for '"ev":"head"'
key ctrl+c
for _ in $(seq 100); do kill -0 "$GAME_PID" 2>/dev/null || break; sleep 0.05; done
kill -0 "$GAME_PID" 2>/dev/null && fail "Ctrl-C did not end the game"
wait "$GAME_PID"
STATUS=$?
GAME_PID=""
[ "$STATUS" -eq 1 ] || fail "a recording on a full disk: status $STATUS"
grep -q 'cannot write /dev/full: No space left on device' "$RUN/err.txt" ||
  fail "a recording on a full disk: $(cat "$RUN/err.txt")"
tail -1 "$RUN/trace.jsonl" | grep -q '"ev":"exit","status":1}' ||
  fail "a recording on a full disk: the trace does not end with exit status 1"
echo "ok: a recording that cannot be written"
