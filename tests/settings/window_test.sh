#!/usr/bin/env bash
# Starting values and remembered settings in a real window under its own Xvfb, typed at with
# xdotool: a practice run started from the command line shows its values in the menu, deals only
# its problems and records a script whose "# settings" line replays it exactly; a value chosen in
# the menu is saved in the user's settings file and is the next run's starting value; --classic
# starts with the original's values and saves nothing.
# Usage: window_test.sh GORBEL DATA_DIR SHOTS_DIR. The screenshots of the menu and the play
# field are left in SHOTS_DIR. Exit status 77 (skipped) only where Xvfb cannot start.
GORBEL=$(realpath "$1")
DATA=$(realpath "$2")
SHOTS=$(realpath -m "$3")
TITLE="Gorbel QEX"
source "$(dirname "$0")/../xvfb.sh"

need_display
# A machine and a user of the test's own.
export HOME="$WORK/home" XDG_CONFIG_DIRS="$WORK/system"
CONFIG_HOME="$WORK/config"
USER_FILE="$CONFIG_HOME/gorbel-qex/settings.conf"
mkdir -p "$HOME" "$SHOTS"

# open NAME [options]: a run at its title, its window with the keyboard.
open() {
  local name=$1
  shift
  start "$name" --data "$DATA" --trace trace.jsonl "$@"
  focus
  wait_for '"name":"title"'
}
# quit: Ctrl-C in a game, again while a hit or a new round throws keys away.
quit() {
  for _ in $(seq $((END_LIMIT * 2))); do
    kill -0 "$GAME_PID" 2>/dev/null || break
    key ctrl+c
    sleep 0.5
  done
  ended_within
  [ "$STATUS" -eq 0 ] || fail "the game ended with status $STATUS"
}
screenshot() {
  rm -f "$RUN"/gorbel-*.png
  key F12
  until_true "$SHOW_LIMIT" eval 'ls "$RUN"/gorbel-*.png >/dev/null 2>&1' || fail "no screenshot $1"
  sleep 0.2
  mv "$(ls "$RUN"/gorbel-*.png | head -1)" "$SHOTS/$1.png"
}
startup() { trace_now | grep -F '"ev":"startup"'; }

# --- A practice run from the command line, recorded and replayed. ----------------------------
open practice --skill 3 --range 6 --minutes 1 --tables 2,5 --ops multiply --record rec.txt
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
replays_exactly "the practice run"
[ -e "$USER_FILE" ] && fail "a run without menu choices wrote $USER_FILE"
echo "ok: practice run, menu, problems, recording replayed exactly"

# --- A value chosen in the menu is the next run's starting value; --classic ignores it. -------
open choose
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

open next
startup | grep -qF '"skill":5,"range":9,"minutes":4,' || fail "next run: $(startup)"
key ctrl+p
wait_for '"name":"menu"' 1
screenshot remembered-menu
key 5
wait_for '"name":"title"' 2
key space
wait_for '"name":"play"' 1
quit

open classic --classic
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
