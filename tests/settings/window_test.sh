#!/usr/bin/env bash
# Starting values and remembered settings in a real window under its own Xvfb, typed at with
# xdotool: a practice run started from the command line shows its values in the menu, deals only
# its problems and records a script whose "# settings" line replays it exactly; a value chosen in
# the menu is saved in the user's settings file and is the next run's starting value; --classic
# starts with the original's values and saves nothing.
# Usage: window_test.sh GORBEL DATA_DIR SHOTS_DIR. The screenshots of the menu and the play
# field are left in SHOTS_DIR. Exit status 77 (skipped) only where Xvfb cannot start.
set -u
GORBEL=$(realpath "$1")
DATA=$(realpath "$2")
SHOTS=$(realpath -m "$3")
TITLE="Gorbel QEX"

WORK=$(mktemp -d)
XVFB_PID=""
GAME_PID=""
cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

skip() { echo "SKIPPED: $*"; exit 77; }
fail() {
  echo "FAILED: $*"
  for f in "$WORK"/*/err.txt; do [ -s "$f" ] && { echo "--- $f"; tail -20 "$f"; }; done
  exit 1
}

command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v xdotool >/dev/null || fail "xdotool is not installed"
source "$(dirname "$0")/../xvfb.sh"
start_xvfb "$WORK" ||
  skip "Xvfb cannot start: $(tail -2 "$WORK/xvfb.log" | tr '\n' ' ')"
export SDL_AUDIODRIVER=dummy
# A machine and a user of the test's own.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/config" XDG_CONFIG_DIRS="$WORK/system"
USER_FILE="$XDG_CONFIG_HOME/gorbel-qex/settings.conf"
mkdir -p "$HOME" "$SHOTS"

start() {
  local name=$1
  shift
  RUN="$WORK/$name"
  mkdir -p "$RUN"
  (cd "$RUN" && exec "$GORBEL" --data "$DATA" --trace trace.jsonl "$@" >"$RUN/out.txt" \
    2>"$RUN/err.txt") &
  GAME_PID=$!
  local w
  for _ in $(seq 200); do
    w=$(xdotool search --name "^$TITLE" 2>/dev/null | head -1)
    [ -n "$w" ] && break
    sleep 0.05
  done
  [ -n "$w" ] || fail "no window appeared for $name"
  wait_for '"name":"title"' 1
  xdotool windowfocus --sync "$w" 2>/dev/null
}
# The trace so far: written beside its name while the game runs, renamed once complete.
trace_now() { cat "$RUN"/trace.jsonl* 2>/dev/null; }
wait_for() {
  for _ in $(seq 400); do
    [ "$(trace_now | grep -cF -- "$1")" -ge "$2" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $1"
    sleep 0.05
  done
  fail "no $1 in the trace (x$2)"
}
key() { xdotool key --clearmodifiers "$@"; sleep 0.1; }
# quit: Ctrl-C in a game, again while a hit or a new round throws keys away.
quit() {
  for _ in $(seq 20); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    key ctrl+c
    sleep 0.4
  done
  kill -0 "$GAME_PID" 2>/dev/null && fail "Ctrl-C did not end the game"
  wait "$GAME_PID"
  local status=$?
  GAME_PID=""
  [ "$status" -eq 0 ] || fail "the game ended with status $status"
}
screenshot() {
  rm -f "$RUN"/gorbel-*.png
  key F12
  for _ in $(seq 100); do ls "$RUN"/gorbel-*.png >/dev/null 2>&1 && break; sleep 0.05; done
  ls "$RUN"/gorbel-*.png >/dev/null 2>&1 || fail "no screenshot $1"
  sleep 0.2
  mv "$(ls "$RUN"/gorbel-*.png | head -1)" "$SHOTS/$1.png"
}
startup() { trace_now | grep -F '"ev":"startup"'; }

# --- A practice run from the command line, recorded and replayed. ----------------------------
start practice --skill 3 --range 6 --minutes 1 --tables 2,5 --ops multiply --record rec.txt
startup | grep -qF '"skill":3,"range":6,"minutes":1,"joystick":false,"tables":"2,5","ops":"multiply"' ||
  fail "startup: $(startup)"
key ctrl+p
wait_for '"name":"menu"' 1
screenshot practice-menu
key 5
wait_for '"name":"title"' 2
key space
wait_for '"ev":"head"' 2
key i
wait_for '"ev":"fire"' 1
sleep 0.5
screenshot practice-play
quit
grep -qx '# settings skill=3 range=6 minutes=1 joystick=n tables=2,5 ops=multiply' \
  "$RUN/rec.txt" || fail "the recording has no settings line: $(head -3 "$RUN/rec.txt")"
grep -F '"ev":"problem"' "$RUN/trace.jsonl" | grep -vE '"op":"x","first":[0-6],"second":[25],' &&
  fail "a problem outside the practice set"
"$GORBEL" --headless --script "$RUN/rec.txt" --data "$DATA" --trace "$RUN/replay.jsonl" \
  >"$RUN/replay.txt" 2>&1 || fail "the replay failed: $(cat "$RUN/replay.txt")"
cmp -s "$RUN/trace.jsonl" "$RUN/replay.jsonl" ||
  fail "the replay differs: $(diff "$RUN/trace.jsonl" "$RUN/replay.jsonl" | head -4)"
[ -e "$USER_FILE" ] && fail "a run without menu choices wrote $USER_FILE"
echo "ok: practice run, menu, problems, recording replayed exactly"

# --- A value chosen in the menu is the next run's starting value; --classic ignores it. -------
start choose
key ctrl+p
wait_for '"name":"menu"' 1
key 1 5 3 4 5
wait_for '"name":"title"' 2
key space
wait_for '"name":"play"' 1
quit
grep -qx 'skill = 5' "$USER_FILE" && grep -qx 'minutes = 4' "$USER_FILE" ||
  fail "the menu's choices were not saved: $(cat "$USER_FILE" 2>&1)"
SAVED=$(cat "$USER_FILE")

start next
startup | grep -qF '"skill":5,"range":9,"minutes":4,' || fail "next run: $(startup)"
key ctrl+p
wait_for '"name":"menu"' 1
screenshot remembered-menu
key 5
wait_for '"name":"title"' 2
key space
wait_for '"name":"play"' 1
quit

start classic --classic
startup | grep -qF '"skill":7,"range":9,"minutes":2,"joystick":false,"tables":"","ops":"both"' ||
  fail "classic run: $(startup)"
key ctrl+p
wait_for '"name":"menu"' 1
key 1 9 5
wait_for '"name":"title"' 2
key space
wait_for '"name":"play"' 1
quit
[ "$(cat "$USER_FILE")" = "$SAVED" ] || fail "--classic changed $USER_FILE"
echo "ok: menu choices remembered, --classic ignores them and saves nothing"
