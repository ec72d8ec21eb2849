#!/usr/bin/env bash
# The game in a real window under its own Xvfb, typed at with xdotool: the picture is shown as
# the screenshot has it (4:3, letterboxed), keys reach the game and are recorded so that the
# headless host replays the run exactly, held keys repeat at the PC's rate, Ctrl-C quits with
# status 0, closing the window ends the program at once, a run-time error keeps the window up
# until a key, host faults (closing in a shot, no audio device, a hidden window, lost focus, a
# flood of keys) do not harm it, and no display is a clear error.
# Usage: window_test.sh GORBEL DATA_DIR X11_PROBE. Exit status 77 (skipped) only where Xvfb
# cannot start.
set -u
GORBEL=$(realpath "$1")
DATA=$(realpath "$2")
PROBE=$(realpath "$3")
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

# An Xvfb on a display number nobody uses: it finds one itself and tells it on fd 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 200); do
  grep -q '^[0-9][0-9]*$' "$WORK/display" 2>/dev/null && break
  kill -0 "$XVFB_PID" 2>/dev/null || break
  sleep 0.05
done
grep -q '^[0-9][0-9]*$' "$WORK/display" 2>/dev/null ||
  skip "Xvfb cannot start: $(tail -2 "$WORK/xvfb.log" | tr '\n' ' ')"
export DISPLAY=":$(cat "$WORK/display")"
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb started on $DISPLAY but does not answer"
export SDL_AUDIODRIVER=dummy

# start NAME [gorbel options]: runs the game in $WORK/NAME (its screenshot folder).
start() {
  local name=$1
  shift
  RUN="$WORK/$name"
  mkdir -p "$RUN"
  (cd "$RUN" && exec "$GORBEL" "$@" >"$RUN/out.txt" 2>"$RUN/err.txt") &
  GAME_PID=$!
}

# The trace so far: while the game runs it is written beside its name (trace.jsonl.XXXXXX),
# which replaces trace.jsonl once complete.
trace_now() { cat "$RUN"/trace.jsonl* 2>/dev/null; }

# wait_for TEXT COUNT [SECONDS]: until the run's trace has TEXT on COUNT lines.
wait_for() {
  local text=$1 count=$2 limit=$((${3:-20} * 20))
  for _ in $(seq "$limit"); do
    [ "$(trace_now | grep -cF -- "$text")" -ge "$count" ] && return 0
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended while waiting for $text"
    sleep 0.05
  done
  fail "no $text in the trace (x$count)"
}

window() {
  local w
  for _ in $(seq 200); do
    w=$(xdotool search --name "^$TITLE\$" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  return 1
}

# ended_within SECONDS: the game's exit status, once it has ended; fails when it does not.
ended_within() {
  local limit=$(($1 * 20))
  for _ in $(seq "$limit"); do
    if ! kill -0 "$GAME_PID" 2>/dev/null; then
      wait "$GAME_PID"
      STATUS=$?
      GAME_PID=""
      return 0
    fi
    sleep 0.05
  done
  fail "the game did not end within $1 s"
}

key() { xdotool key --clearmodifiers "$@"; }

# screenshot WHAT: presses F12 and leaves the PNG it wrote in $SHOT; fails naming WHAT when
# none appears.
screenshot() {
  key F12
  for _ in $(seq 100); do ls "$RUN"/gorbel-*.png >/dev/null 2>&1 && break; sleep 0.05; done
  SHOT=$(ls "$RUN"/gorbel-*.png 2>/dev/null | head -1)
  [ -n "$SHOT" ] || fail "no screenshot $1"
  sleep 0.3
}

# key_until KEY TEXT COUNT: types KEY every quarter second until the trace has TEXT x COUNT
# (for screens that throw keys away for a while).
key_until() {
  for _ in $(seq 40); do
    key "$1"
    sleep 0.25
    [ "$(trace_now | grep -cF -- "$2")" -ge "$3" ] && return 0
  done
  fail "$1 never led to $2"
}

# --- A whole session: title, screenshot, play, repeat, score, menu, quit. --------------------
start session --data "$DATA" --trace trace.jsonl --record rec.txt
W=$(window) || fail "no window appeared"
wait_for '"name":"title"' 1
[ "$($PROBE size "$TITLE")" = "960 720" ] || fail "the window is $($PROBE size "$TITLE"), not 960 720"
xdotool windowfocus --sync "$W" 2>/dev/null

screenshot "from F12 in the start folder"
[[ "$(basename "$SHOT")" =~ ^gorbel-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.png$ ]] ||
  fail "screenshot name $(basename "$SHOT")"
$PROBE compare "$TITLE" "$SHOT" || fail "the window does not show the screenshot's picture"
# Letterboxed in a wide and in a tall window.
xdotool windowmove "$W" 0 0
xdotool windowsize "$W" 1200 720
sleep 0.5
$PROBE compare "$TITLE" "$SHOT" || fail "the 1200x720 window does not show the picture at 4:3"
xdotool windowsize "$W" 640 900
sleep 0.5
$PROBE compare "$TITLE" "$SHOT" || fail "the 640x900 window does not show the picture at 4:3"
xdotool windowfocus --sync "$W" 2>/dev/null

key space
wait_for '"ev":"head"' 1
key w
wait_for '"ev":"fire"' 1
sleep 1.5
xdotool keydown x
sleep 1.2
xdotool keyup x
key F1 Up Delete Escape
key t
wait_for '"name":"score"' 1
key_until ctrl+p '"name":"menu"' 1
key 5
wait_for '"name":"title"' 2
key space
wait_for '"name":"play"' 2
wait_for '"ev":"head"' 2
key ctrl+c
ended_within 5
[ "$STATUS" -eq 0 ] || fail "Ctrl-C ended the game with status $STATUS"
grep -q '"ev":"quit"' "$RUN/trace.jsonl" || fail "no quit in the trace"
grep -q '"ev":"fire"' "$RUN/trace.jsonl" || fail "no fire in the trace"
grep -q '^# ticks [0-9]*$' "$RUN/rec.txt" || fail "the recording has no tick count"
for k in space w x f1 up del esc t ctrl-p 5 ctrl-c; do
  grep -q "^[0-9]*\.[0-9]\{6\} key $k\$" "$RUN/rec.txt" || fail "the recording has no key $k"
done
tail -1 "$RUN/rec.txt" | grep -q '^[0-9]*\.[0-9]\{6\} end$' || fail "the recording does not end with end"
grep -q 'key F12\|key f12' "$RUN/rec.txt" && fail "F12 reached the game"

# The held x repeated as the PC's keyboard does: after 500 ms, then about 10.9 a second.
awk '$2 == "key" && $3 == "x" { t[n++] = $1 }
     END {
       if (n < 5 || n > 12) { print "held x gave " n " keys"; exit 1 }
       first = t[1] - t[0]
       if (first < 480 || first > 530) { print "first repeat after " first " ms"; exit 1 }
       for (i = 2; i < n; i++) {
         d = t[i] - t[i - 1]
         if (d < 75 || d > 110) { print "repeat " i " after " d " ms"; exit 1 }
       }
     }' "$RUN/rec.txt" || fail "typematic repeat"

# The recording replays exactly: the headless run's trace is the live one.
"$GORBEL" --headless --script "$RUN/rec.txt" --data "$DATA" --trace "$RUN/replay.jsonl" \
  >"$RUN/replay.txt" 2>&1 || fail "the replay failed: $(cat "$RUN/replay.txt")"
cmp -s "$RUN/trace.jsonl" "$RUN/replay.jsonl" ||
  fail "the replay differs from the live run: $(diff "$RUN/trace.jsonl" "$RUN/replay.jsonl" | head -4)"
echo "ok: session, screenshot, letterbox, keys, typematic, Ctrl-C, exact replay"

# --- A game played for real: hits, misses, advances and a crash, then the score screen. -------
start game --data "$DATA" --trace trace.jsonl --ticks 4660
W=$(window) || fail "no window appeared"
wait_for '"name":"title"' 1
xdotool windowfocus --sync "$W" 2>/dev/null
key space
wait_for '"ev":"head"' 1
# Fire twice a second: every miss pushes the faced ship on, so a ship soon reaches the buildings.
for _ in $(seq 240); do
  trace_now | grep -qF '"ev":"attack"' && trace_now | grep -qF '"hit":true' &&
    trace_now | grep -qF '"hit":false' && break
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended during play"
  key i
  sleep 0.5
done
wait_for '"ev":"round","n":2' 1 10
for what in '"hit":true' '"hit":false' '"ev":"advance"' '"ev":"attack"'; do
  trace_now | grep -qF "$what" || fail "no $what in a game played with real keys"
done
key_until T '"name":"score"' 1
wait_for '"ev":"score"' 1
$PROBE close "$TITLE" || fail "cannot close the window"
ended_within 3
echo "ok: a game with hits, misses, advances and a crash"

# --- Closing the window ends the program at once, waiting at the title and in play. ----------
start close-title --data "$DATA" --trace trace.jsonl --record rec.txt
window >/dev/null || fail "no window appeared"
wait_for '"name":"title"' 1
$PROBE close "$TITLE" || fail "cannot close the window"
ended_within 3
[ "$STATUS" -eq 0 ] || fail "closing at the title gave status $STATUS"
tail -1 "$RUN/rec.txt" | grep -q ' end$' || fail "the recording does not end with end"

start close-play --data "$DATA" --trace trace.jsonl
W=$(window) || fail "no window appeared"
wait_for '"name":"title"' 1
xdotool windowfocus --sync "$W" 2>/dev/null
key space
wait_for '"ev":"head"' 1
$PROBE close "$TITLE" || fail "cannot close the window"
ended_within 3
[ "$STATUS" -eq 0 ] || fail "closing in play gave status $STATUS"
echo "ok: closing the window"

# --- Ctrl+Pause is Ctrl-Break: in play it quits like Ctrl-C, and it replays. ----------------
start break --data "$DATA" --trace trace.jsonl --record rec.txt
W=$(window) || fail "no window appeared"
wait_for '"name":"title"' 1
xdotool windowfocus --sync "$W" 2>/dev/null
key space
wait_for '"ev":"head"' 1
key ctrl+Pause
ended_within 3
[ "$STATUS" -eq 0 ] || fail "Ctrl-Break in play gave status $STATUS"
grep -q '^[0-9]*\.[0-9]\{6\} break$' "$RUN/rec.txt" || fail "the recording has no break"
"$GORBEL" --headless --script "$RUN/rec.txt" --data "$DATA" --trace "$RUN/replay.jsonl" \
  >"$RUN/replay.txt" 2>&1 || fail "the replay failed: $(cat "$RUN/replay.txt")"
cmp -s "$RUN/trace.jsonl" "$RUN/replay.jsonl" || fail "the Ctrl-Break replay differs"
echo "ok: Ctrl-Break"

# --- A run-time error stays on the screen until a key is pressed. ----------------------------
mkdir -p "$WORK/empty"
start error --data "$WORK/empty" --trace trace.jsonl
W=$(window) || fail "no window appeared"
sleep 1
kill -0 "$GAME_PID" 2>/dev/null || fail "the window did not stay up after the error"
grep -q "File not found" "$RUN/err.txt" || fail "no File not found message"
xdotool windowfocus --sync "$W" 2>/dev/null
key Escape
ended_within 3
[ "$STATUS" -ne 0 ] || fail "the error ended with status 0"
echo "ok: run-time error"

# --- Host faults: closing during a shot, no audio device, hidden and shown, focus lost during ---
# a shot, and a flood of keys.
start close-shot --data "$DATA" --trace trace.jsonl
W=$(window) || fail "no window appeared"
wait_for '"name":"title"' 1
xdotool windowfocus --sync "$W" 2>/dev/null
key space
wait_for '"ev":"head"' 1
key i
wait_for '"ev":"tone"' 1
$PROBE close "$TITLE" || fail "cannot close the window"
ended_within 3
[ "$STATUS" -eq 0 ] || fail "closing during a shot gave status $STATUS"
trace_now | grep -qF '"ev":"fire"' && fail "the shot went on after the window was closed"

SDL_AUDIODRIVER=no-such-driver start no-audio --data "$DATA" --trace trace.jsonl
W=$(window) || fail "no window appeared without an audio device"
wait_for '"name":"title"' 1
xdotool windowfocus --sync "$W" 2>/dev/null
key space
wait_for '"ev":"head"' 2
[ "$(grep -ci 'audio\|sound' "$RUN/err.txt")" -eq 1 ] ||
  fail "no audio device should be said once: $(cat "$RUN/err.txt")"
key ctrl+c
ended_within 3
[ "$STATUS" -eq 0 ] || fail "the silent game ended with status $STATUS"

start faults --data "$DATA" --trace trace.jsonl
W=$(window) || fail "no window appeared"
wait_for '"name":"title"' 1
xdotool windowfocus --sync "$W" 2>/dev/null
key space
wait_for '"ev":"head"' 1
xdotool windowunmap --sync "$W"
before=$(trace_now | grep -cF '"ev":"head"')
sleep 1.2
[ "$(trace_now | grep -cF '"ev":"head"')" -gt "$before" ] ||
  fail "the game stopped while its window was hidden"
xdotool windowmap --sync "$W"
xdotool windowfocus --sync "$W" 2>/dev/null

# Focus moves to another window in the middle of a shot; the game goes on and answers again.
xev -geometry 100x100+1000+800 >/dev/null 2>&1 &
XEV_PID=$!
fires=$(trace_now | grep -cF '"ev":"fire"')
key w
sleep 0.1
OTHER=""
for _ in $(seq 100); do
  OTHER=$(xdotool search --pid "$XEV_PID" 2>/dev/null | tail -1)
  [ -n "$OTHER" ] && break
  sleep 0.05
done
[ -n "$OTHER" ] && xdotool windowfocus "$OTHER" 2>/dev/null
wait_for '"ev":"fire"' $((fires + 1))
kill "$XEV_PID" 2>/dev/null
xdotool windowfocus --sync "$W" 2>/dev/null

# A flood of keys (about 500 a second) that the game does not act on, then T: the game must
# still answer at once.
xdotool type --delay 2 "$(printf 'x%.0s' $(seq 400))"
t0=$(date +%s%N)
key T
wait_for '"reason":"key"' 1 5
t1=$(date +%s%N)
[ $(((t1 - t0) / 1000000)) -lt 2000 ] || fail "T after a flood of keys took $(((t1 - t0) / 1000000)) ms"

# Hidden and shown again at the score screen (a still picture): the window shows it again.
wait_for '"ev":"score"' 1
sleep 1.5
xdotool windowunmap --sync "$W"
sleep 0.3
xdotool windowmap --sync "$W"
xdotool windowfocus --sync "$W" 2>/dev/null
screenshot "after the window was shown again"
$PROBE compare "$TITLE" "$SHOT" || fail "the window shown again does not show the picture"
$PROBE close "$TITLE" || fail "cannot close the window"
ended_within 3
echo "ok: host faults (close in a shot, no audio, hidden and shown, focus lost, key flood)"

# --- No display: one clear line and a non-zero status. ---------------------------------------
for n in $(seq 500 600); do
  [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] || break
done
mkdir -p "$WORK/nodisplay"
(cd "$WORK/nodisplay" && DISPLAY=":$n" SDL_VIDEODRIVER=x11 "$GORBEL" --data "$DATA" \
  >"$WORK/nodisplay/out.txt" 2>"$WORK/nodisplay/err.txt")
STATUS=$?
[ "$STATUS" -ne 0 ] || fail "no display gave status 0"
[ "$(wc -l <"$WORK/nodisplay/err.txt")" -eq 1 ] && grep -q "no display available" "$WORK/nodisplay/err.txt" ||
  fail "no display: $(cat "$WORK/nodisplay/err.txt")"
echo "ok: no display"
