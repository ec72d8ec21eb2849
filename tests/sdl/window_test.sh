#!/usr/bin/env bash
# The game in a real window under its own Xvfb, typed at with xdotool: the picture is shown as
# the screenshot has it (4:3, letterboxed), keys reach the game and are recorded so that the
# headless host replays the run exactly, held keys repeat at the PC's rate, Ctrl-C quits with
# status 0, closing the window ends the program at once, a run-time error keeps the window up
# until a key and says which file failed where, the host's own keys (pause, help, mute) and a
# pause by focus loss, hiding or minimising hold the game and never reach it, the host's
# messages appear, fullscreen and back keep the layout with and without a window manager,
# host faults (closing in a shot, no audio device, a flood of keys) do not harm it, and no
# display is a clear error.
# Usage: window_test.sh GORBEL DATA_DIR X11_PROBE. Exit status 77 (skipped) only where Xvfb
# cannot start.
set -u
GORBEL=$(realpath "$1")
DATA=$(realpath "$2")
PROBE=$(realpath "$3")
TITLE="Gorbel QEX"  # the start of the window's title, which goes on with the host keys
PANEL=101838  # the background of the host's panels, a colour the game never shows

WORK=$(mktemp -d)
XVFB_PID=""
GAME_PID=""
WM_PID=""
cleanup() {
  [ -n "$GAME_PID" ] && kill "$GAME_PID" 2>/dev/null
  [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null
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
xdotool getdisplaygeometry >/dev/null 2>&1 || fail "Xvfb started on $DISPLAY but does not answer"
export SDL_AUDIODRIVER=dummy
# The settings files of the machine and of the user running the tests stay out of it, and each
# run has its own (a choice in one run's options menu is not the next run's starting value).
export XDG_CONFIG_DIRS="$WORK/config-system"

# start NAME [gorbel options]: runs the game in $WORK/NAME (its screenshot folder).
start() {
  local name=$1
  shift
  RUN="$WORK/$name"
  mkdir -p "$RUN"
  (cd "$RUN" && XDG_CONFIG_HOME="$RUN/config" exec "$GORBEL" "$@" >"$RUN/out.txt" \
    2>"$RUN/err.txt") &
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

# window_named REGEX: the first window whose title matches, once there is one.
window_named() {
  local w
  for _ in $(seq 200); do
    w=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.05
  done
  return 1
}
window() { window_named "^$TITLE"; }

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

# screenshot WHAT [KEY]: presses Shift+F12 (the game's 320x200 picture; or KEY) and leaves the
# PNG it wrote in $SHOT; fails naming WHAT when none appears.
screenshot() {
  rm -f "$RUN"/gorbel-*.png
  key "${2:-shift+F12}"
  for _ in $(seq 100); do ls "$RUN"/gorbel-*.png >/dev/null 2>&1 && break; sleep 0.05; done
  SHOT=$(ls "$RUN"/gorbel-*.png 2>/dev/null | head -1)
  [ -n "$SHOT" ] || fail "no screenshot $1"
  sleep 0.3
}

# png_size PNG: "W H" from the file's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'; }

# panel_in PART: the number of panel pixels in the window's top, middle or bottom third.
panel_in() { $PROBE count "$TITLE" "$PANEL" "$1"; }

# until_true SECONDS COMMAND...: until COMMAND succeeds; fails when it does not in time.
until_true() {
  local limit=$(($1 * 20))
  shift
  for _ in $(seq "$limit"); do "$@" && return 0; sleep 0.05; done
  return 1
}
panel_shown() { [ "$(panel_in "$1")" -gt 1000 ]; }
no_panel() { [ "$(panel_in top)" -eq 0 ] && [ "$(panel_in middle)" -eq 0 ] && [ "$(panel_in bottom)" -eq 0 ]; }
# other_window: the window of xev, another program that can take the focus.
other_window() { window_named '^Event Tester$'; }
at_geometry() { [ "$($PROBE geometry "$TITLE")" = "$1" ]; }

# held WHAT: the game stands still (no new trace line for 1.2 s) with the pause panel shown.
held() {
  until_true 3 panel_shown middle || fail "no pause panel $1"
  local lines
  lines=$(trace_now | wc -l)
  sleep 1.2
  [ "$(trace_now | wc -l)" -eq "$lines" ] || fail "the game went on $1: $(trace_now | tail -2)"
}
# goes_on WHAT: after the pause, the game runs again (a new head step) and the panel is gone.
goes_on() {
  wait_for '"ev":"head"' $(($(trace_now | grep -cF '"ev":"head"') + 1)) 5
  until_true 3 no_panel || fail "a panel is still shown $1"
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
xdotool getwindowname "$W" | grep -q "F1 help, P pause, M sound" ||
  fail "the window's title does not show the host keys: $(xdotool getwindowname "$W")"
xdotool windowfocus --sync "$W" 2>/dev/null

# F12 saves the picture as the window shows it and says where; Shift+F12 the game's own.
screenshot "from F12" F12
[ "$(png_size "$SHOT")" = "960 720" ] || fail "F12 saved $(png_size "$SHOT"), not the 960x720 shown"
panel_shown bottom || fail "the window does not say where the screenshot went"
grep -qF "screenshot $SHOT" "$RUN/err.txt" || fail "standard error does not name $SHOT"
until_true 5 no_panel || fail "the screenshot notice does not go"
screenshot "from Shift+F12 in the start folder"
until_true 5 no_panel || fail "the screenshot notice does not go"
[[ "$(basename "$SHOT")" =~ ^gorbel-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.png$ ]] ||
  fail "screenshot name $(basename "$SHOT")"
[ "$(png_size "$SHOT")" = "320 200" ] || fail "Shift+F12 saved $(png_size "$SHOT"), not 320x200"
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

# Paused by P, by the Pause key, with the help (F1) and by focus lost to another window: the
# game stands still, and neither these keys nor the key or click that goes on reach it.
fires=$(trace_now | grep -cF '"ev":"fire"')
key p
held "after P"
$PROBE grab "$TITLE" "$WORK/paused.png"
key space
goes_on "after a key"
key Pause
held "after Pause"
xdotool mousemove --window "$W" 300 300 click 1
goes_on "after a click"
key F1
held "with the help"
$PROBE grab "$TITLE" "$WORK/help.png"
key Return
goes_on "after the help"
key m
until_true 3 panel_shown bottom || fail "no notice of the sound going off"
$PROBE grab "$TITLE" "$WORK/sound-off.png"
until_true 6 no_panel || fail "the sound notice does not go"
key m
xev -geometry 100x100+1000+800 >/dev/null 2>&1 &
XEV_PID=$!
OTHER=$(other_window)
[ -n "$OTHER" ] || fail "no second window to take the focus"
xdotool windowfocus "$OTHER"
held "when the window lost the focus"
kill "$XEV_PID" 2>/dev/null
xdotool windowfocus --sync "$W" 2>/dev/null
xdotool mousemove --window "$W" 300 300 click 1
goes_on "after the focus came back"
[ "$(trace_now | grep -cF '"ev":"fire"')" -eq "$fires" ] || fail "a pause key or a resume fired"
until_true 5 no_panel || fail "the sound notice does not go"

xdotool keydown x
sleep 1.2
xdotool keyup x
key F2 Up Delete Escape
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
for k in space w x f2 up del esc t ctrl-p 5 ctrl-c; do
  grep -q "^[0-9]*\.[0-9]\{6\} key $k\$" "$RUN/rec.txt" || fail "the recording has no key $k"
done
tail -1 "$RUN/rec.txt" | grep -q '^[0-9]*\.[0-9]\{6\} end$' || fail "the recording does not end with end"
for k in F12 f12 f1 p m '\r'; do
  grep -qF " key $k" "$RUN/rec.txt" && fail "the host key $k reached the game"
done
[ "$(grep -c ' key space$' "$RUN/rec.txt")" -eq 2 ] || fail "the space bar that ended a pause reached the game"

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
echo "ok: session, screenshots, letterbox, keys, pause, help, mute, typematic, Ctrl-C, exact replay"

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
grep -qF "The game file GORBEL1.SCR is not in the folder $WORK/empty." "$RUN/err.txt" ||
  fail "standard error does not name the file and the folder: $(cat "$RUN/err.txt")"
grep -qF "press a key or close the window to quit" "$RUN/err.txt" || fail "no word of how to quit"
until_true 3 panel_shown bottom || fail "the window does not say what went wrong"
$PROBE grab "$TITLE" "$WORK/error.png"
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
# Hidden (as a minimised window is without a window manager): the game waits.
xdotool windowunmap --sync "$W"
lines=$(trace_now | wc -l)
sleep 1.2
[ "$(trace_now | wc -l)" -eq "$lines" ] || fail "the game went on while its window was hidden"
xdotool windowmap --sync "$W"
xdotool windowfocus --sync "$W" 2>/dev/null
held "after the window was shown again"
key Return
goes_on "after the window was hidden"

# Focus moves to another window in the middle of a shot: the shot waits, then ends.
xev -geometry 100x100+1000+800 >/dev/null 2>&1 &
XEV_PID=$!
fires=$(trace_now | grep -cF '"ev":"fire"')
key w
sleep 0.1
OTHER=$(other_window)
[ -n "$OTHER" ] || fail "no second window to take the focus"
xdotool windowfocus "$OTHER"
sleep 1
kill "$XEV_PID" 2>/dev/null
xdotool windowfocus --sync "$W" 2>/dev/null
xdotool mousemove --window "$W" 300 300 click 1
wait_for '"ev":"fire"' $((fires + 1))
# The shot's effects end before the keys below, which would fill the type-ahead buffer.
wait_for '"ev":"head"' $(($(trace_now | grep -cF '"ev":"head"') + 1)) 5

# A flood of keys (about 500 a second) that the game does not act on, then T: the game must
# still answer at once.
# The pause before T lets a slow machine take the last of the flood: keys that come while the
# type-ahead buffer is full are lost, as on the PC. A sanitized build at -O0 is several times
# slower, so it is given longer.
xdotool type --delay 2 "$(printf 'x%.0s' $(seq 400))"
sleep 0.5
answer_ms=2000
[ -n "${ASAN_OPTIONS:-}" ] && answer_ms=6000
t0=$(date +%s%N)
key T
wait_for '"reason":"key"' 1 10
t1=$(date +%s%N)
[ $(((t1 - t0) / 1000000)) -lt "$answer_ms" ] ||
  fail "T after a flood of keys took $(((t1 - t0) / 1000000)) ms"

# Hidden and shown again at the score screen (a still picture): the window shows it again.
wait_for '"ev":"score"' 1
sleep 1.5
xdotool windowunmap --sync "$W"
sleep 0.3
xdotool windowmap --sync "$W"
xdotool windowfocus --sync "$W" 2>/dev/null
xdotool mousemove --window "$W" 300 300 click 1
until_true 3 no_panel || fail "the pause panel stays after a click"
screenshot "after the window was shown again"
until_true 5 no_panel || fail "the screenshot notice does not go"
$PROBE compare "$TITLE" "$SHOT" || fail "the window shown again does not show the picture"
$PROBE close "$TITLE" || fail "cannot close the window"
ended_within 3
echo "ok: host faults (close in a shot, no audio, hidden and shown, focus lost, key flood)"

# --- Joystick control on with no controller: the window says so. ---------------------------
start joystick --data "$DATA" --trace trace.jsonl
W=$(window) || fail "no window appeared"
wait_for '"name":"title"' 1
xdotool windowfocus --sync "$W" 2>/dev/null
key ctrl+p
wait_for '"name":"menu"' 1
key 4
key y
wait_for '"name":"joystickControl","value":true' 1
key 5
wait_for '"name":"title"' 2
until_true 3 panel_shown top || fail "no notice that no controller is connected"
$PROBE grab "$TITLE" "$WORK/joystick.png"
$PROBE close "$TITLE" || fail "cannot close the window"
ended_within 3
echo "ok: joystick notice"

# --- Fullscreen and back: F11 and Alt+Enter, laid out for each size (here without a window ---
# manager, which leaves the window to the program; with one, below).
# fullscreen_and_back HOW: the picture fills the display at 4:3 and comes back as it was.
fullscreen_and_back() {
  local before
  before=$($PROBE geometry "$TITLE")
  screenshot "before fullscreen $1"
  until_true 5 no_panel || fail "the screenshot notice does not go"
  for k in alt+Return F11; do
    key "$k"
    until_true 5 at_geometry "0 0 1280 1024" ||
      fail "$k $1: the window is at $($PROBE geometry "$TITLE"), not over the display"
    sleep 0.5
    $PROBE compare "$TITLE" "$SHOT" || fail "$k $1: the fullscreen picture is not laid out at 4:3"
    key "$k"
    until_true 5 at_geometry "$before" ] ||
      fail "$k twice $1: the window is at $($PROBE geometry "$TITLE"), not $before"
    sleep 0.5
    $PROBE compare "$TITLE" "$SHOT" || fail "$k twice $1: the picture is not laid out as before"
  done
}
start fullscreen --data "$DATA" --trace trace.jsonl
W=$(window) || fail "no window appeared"
wait_for '"name":"title"' 1
xdotool windowfocus --sync "$W" 2>/dev/null
fullscreen_and_back "without a window manager"
key F11
until_true 5 at_geometry "0 0 1280 1024" || fail "F11 again"
sleep 0.5
screenshot "in fullscreen" F12
[ "$(png_size "$SHOT")" = "1280 960" ] || fail "F12 in fullscreen saved $(png_size "$SHOT"), not 1280x960"
$PROBE close "$TITLE" || fail "cannot close the window"
ended_within 3
start fullscreen-start --data "$DATA" --trace trace.jsonl --fullscreen
W=$(window) || fail "no window appeared"
wait_for '"name":"title"' 1
until_true 5 at_geometry "0 0 1280 1024" ||
  fail "--fullscreen without a window manager: the window is at $($PROBE geometry "$TITLE")"
$PROBE close "$TITLE" || fail "cannot close the window"
ended_within 3
echo "ok: fullscreen without a window manager"

# --- Under a window manager (openbox): fullscreen and back, and minimised. -------------------
command -v openbox >/dev/null || fail "openbox is not installed"
openbox >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
until_true 10 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
  fail "openbox did not start: $(tail -3 "$WORK/openbox.log")"
start openbox --data "$DATA" --trace trace.jsonl --record rec.txt
W=$(window) || fail "no window appeared under openbox"
wait_for '"name":"title"' 1
xdotool windowactivate --sync "$W" 2>/dev/null
sleep 0.5
fullscreen_and_back "under openbox"
key space
wait_for '"ev":"head"' 1
xdotool windowminimize --sync "$W"
lines=$(trace_now | wc -l)
sleep 1.2
[ "$(trace_now | wc -l)" -eq "$lines" ] || fail "the game went on while minimised"
xdotool windowactivate --sync "$W" 2>/dev/null
held "after the window came back"
key Return
goes_on "after it was minimised"
key ctrl+c
ended_within 5
"$GORBEL" --headless --script "$RUN/rec.txt" --data "$DATA" --trace "$RUN/replay.jsonl" \
  >"$RUN/replay.txt" 2>&1 || fail "the replay failed: $(cat "$RUN/replay.txt")"
cmp -s "$RUN/trace.jsonl" "$RUN/replay.jsonl" || fail "the replay of a minimised run differs"
kill "$WM_PID" 2>/dev/null
wait "$WM_PID" 2>/dev/null
WM_PID=""
echo "ok: fullscreen and minimised under openbox"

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
