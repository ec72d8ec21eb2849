#!/usr/bin/env bash
# The window host killed with each ending signal (SIGHUP, SIGINT, SIGTERM) in each state:
# loading, title, play, menu, the score screen and the wait after a run-time error. Every run
# must end with status 128+N (1 after the error: the run had ended already), with its trace and
# recording complete (the trace's last line "exit" with that status, the recording's last line
# "end") and no temporary file left. A display that cannot be opened is refused with DISPLAY
# named, and a recording that cannot be written is said and makes the exit status 1. A display
# that goes away during a game ends the run with status 1 and says so, the game saved in the
# practice record as a game ended early, the trace and recording complete.
# Usage: robust_signals_test.sh GORBEL DATA_DIR PART, PART one of HUP, INT, TERM (that signal in
# every state), other (no display, a recording that cannot be written) and display (the display
# gone); each part has a display of its own. Exit status 77 (skipped) where Xvfb cannot start.
GORBEL=$(realpath "$1")
DATA=$(realpath "$2")
PART=$3
TITLE="Gorbel QEX"
source "$(dirname "$0")/xvfb.sh"
show_run() { [ -n "$RUN" ] && for f in "$RUN"/*; do echo "--- $f"; tail -5 "$f"; done; }
FAIL_SHOW=show_run

# No display at all: one line naming DISPLAY and --headless, status 2.
part_other() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$GORBEL" --data "$DATA" 2>"$WORK/err.txt"
  STATUS=$?
  [ "$STATUS" -eq 2 ] || fail "no display gave status $STATUS"
  [ "$(wc -l <"$WORK/err.txt")" -eq 1 ] && grep -q 'DISPLAY.*not set.*--headless' "$WORK/err.txt" ||
    fail "no display: $(cat "$WORK/err.txt")"
  echo "ok: no display"

  need_display
  # A recording that cannot be written: said with its name, the game goes on to its end, and a
  # normal quit (Ctrl-C in play) exits 1; the trace is complete and says so too.
  start record-full --data "$DATA" --trace trace.jsonl --record /dev/full
  focus
  wait_for '"name":"title"'
  key space
  wait_for '"ev":"head"'
  key ctrl+c
  ended_within
  [ "$STATUS" -eq 1 ] || fail "a recording on a full disk: status $STATUS"
  grep -q 'cannot write /dev/full: No space left on device' "$RUN/err.txt" ||
    fail "a recording on a full disk: $(cat "$RUN/err.txt")"
  tail -1 "$RUN/trace.jsonl" | grep -q '"ev":"exit","status":1}' ||
    fail "a recording on a full disk: the trace does not end with exit status 1"
  echo "ok: a recording that cannot be written"
}

# The display killed during a game, two shots fired.
part_display() {
  local csv leftover
  need_display
  start display-lost --data "$DATA" --trace trace.jsonl --record rec.txt --player Ann
  focus
  wait_for '"name":"title"'
  key space
  wait_for '"ev":"head"'
  key w
  wait_for '"ev":"fire"'
  wait_for '"ev":"head"' $(($(trace_count '"ev":"head"') + 1))  # the shot over
  key w
  wait_for '"ev":"fire"' 2
  kill "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=""
  ended_within
  [ "$STATUS" -eq 1 ] || fail "the display gone: status $STATUS, not 1"
  grep -qF "gorbel: the display $DISPLAY went away (the connection to it was lost)" \
    "$RUN/err.txt" || fail "the display gone: no word of it: $(cat "$RUN/err.txt")"
  tail -1 "$RUN/trace.jsonl" 2>/dev/null | grep -qx '{"t":[0-9.]*,"ev":"exit","status":1}' ||
    fail "the display gone: the trace does not end with its exit line"
  tail -1 "$RUN/rec.txt" 2>/dev/null | grep -qx '[0-9]*\.[0-9]\{6\} end' ||
    fail "the display gone: the recording does not end with end"
  leftover=$(ls -A "$RUN" | grep -v -x -e trace.jsonl -e rec.txt -e out.txt -e err.txt -e config)
  [ -z "$leftover" ] || fail "the display gone: left $leftover"
  "$GORBEL" report --history "$XDG_DATA_HOME/gorbel-qex/history.sqlite" --player Ann \
    --out "$WORK/report" >"$WORK/report.txt" 2>&1 ||
    fail "the display gone: no game in the record: $(cat "$WORK/report.txt")"
  csv=$WORK/report/games.csv
  [ "$(wc -l <"$csv")" -eq 2 ] || fail "the display gone: the record holds $(($(wc -l <"$csv") - 1)) games, not 1"
  grep -q ',closed,' "$csv" || fail "the display gone: the game is not one ended early: $(cat "$csv")"
  echo "ok: the display gone during a game"
}

# One ending signal in every state.
part_signal() {
  local sig=$1 number state data want leftover
  need_display
  # Game files whose title picture is missing: the run ends with an error at the title.
  mkdir -p "$WORK/no-title"
  cp "$DATA"/GORBEL1.SCR "$DATA"/GORBEL2.SCR "$DATA"/IMAGES.DAT "$WORK/no-title/"
  number=$(kill -l "$sig")
  for state in loading title play menu score error; do
    data=$DATA
    [ "$state" = error ] && data=$WORK/no-title
    start "$sig-$state" --data "$data" --trace trace.jsonl --record rec.txt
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
    ended_within
    [ "$STATUS" -eq "$want" ] || fail "SIG$sig in $state: status $STATUS, not $want"
    tail -1 "$RUN/trace.jsonl" 2>/dev/null | grep -qx "{\"t\":[0-9.]*,\"ev\":\"exit\",\"status\":$want}" ||
      fail "SIG$sig in $state: the trace does not end with its exit line"
    tail -1 "$RUN/rec.txt" 2>/dev/null | grep -qx '[0-9]*\.[0-9]\{6\} end' ||
      fail "SIG$sig in $state: the recording does not end with end"
    leftover=$(ls -A "$RUN" | grep -v -x -e trace.jsonl -e rec.txt -e out.txt -e err.txt)
    [ -z "$leftover" ] || fail "SIG$sig in $state: left $leftover"
  done
  echo "ok: SIG$sig in every state"
}

case $PART in
  HUP | INT | TERM) part_signal "$PART" ;;
  other) part_other ;;
  display) part_display ;;
  *) fail "no part $PART" ;;
esac
