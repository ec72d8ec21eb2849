#!/usr/bin/env bash
# The game in a real window under its own Xvfb, typed at with xdotool, in parts that run side by
# side (each with a display of its own):
#   picture     the picture shown as the screenshots have it (4:3, letterboxed), the title bar
#   pause       the host's own keys (pause, help, mute) and a pause by focus loss hold the game
#               and never reach it; Ctrl-C while paused quits, and the recording replays it
#   keys        keys reach the game and are recorded so that the headless host replays the run
#               exactly, held keys repeat, score screen and menu, Ctrl-C quits with status 0
#   game        a game played for real: hits, misses, advances and a crash
#   endings     closing the window ends the program at once; Ctrl-Break quits, in play and in
#               the help; a run-time error keeps the window up until a key and says which file
#               failed where; no display is a clear error
#   faults      closing in a shot, no audio device, hidden and shown, focus lost in a shot, a
#               flood of keys
#   fullscreen  fullscreen and back without a window manager, the joystick notice
#   openbox     fullscreen and back and minimised under a window manager
#   languages   the window in French, German, Spanish and Portuguese, chosen by LANG, --lang,
#               a settings file's language and LANGUAGE: its title bar translated, the question,
#               the help and the pause shown (screenshots kept in $GORBEL_LANGUAGE_SHOTS when
#               set); an unknown code is English with a note
#   roster      a class's roster: the name asked before the game starts (nothing reaches the
#               game meanwhile; F1 shows its keys), chosen with its first letter and Enter, in
#               the title bar, the
#               games recorded under it, asked again after each game (the next child's game
#               under their name, Enter playing on), the refused settings line at the title, the lock said
#               in the menu; --player and --classic ask nothing
#   lost        the window destroyed by another program ends the run in order (the game in
#               progress saved, trace and recording finished); a game that cannot be saved is
#               said in the window before it closes, and ends with status 1
# Usage: window_test.sh GORBEL DATA_DIR X11_PROBE PART. Exit status 77 (skipped) only where Xvfb
# cannot start.
GORBEL=$(realpath "$1")
DATA=$(realpath "$2")
PROBE=$(realpath "$3")
PART=$4
TITLE="Gorbel QEX"  # the start of the window's title, which goes on with the host keys
PANEL=101838  # the background of the host's panels, a colour the game never shows
source "$(dirname "$0")/../xvfb.sh"

need_display
# The settings files of the machine and of the user running the tests stay out of it, and each
# run has its own (a choice in one run's options menu is not the next run's starting value).
export XDG_CONFIG_DIRS="$WORK/config-system"
# The window speaks English whatever the language of whoever runs the tests (a run in another
# language says so).
unset LANGUAGE LC_ALL LC_MESSAGES
export LANG=C.UTF-8

# screenshot WHAT [KEY]: presses Shift+F12 (the game's 320x200 picture; or KEY) and leaves the
# PNG it wrote in $SHOT; fails naming WHAT when none appears.
screenshot() {
  rm -f "$RUN"/gorbel-*.png
  key "${2:-shift+F12}"
  until_true "$SHOW_LIMIT" eval 'ls "$RUN"/gorbel-*.png >/dev/null 2>&1' || fail "no screenshot $1"
  SHOT=$(ls "$RUN"/gorbel-*.png 2>/dev/null | head -1)
}

# png_size PNG: "W H" from the file's header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }'; }

# panel_in PART: the number of panel pixels in the window's top, middle or bottom third.
panel_in() { $PROBE count "$TITLE" "$PANEL" "$1" 2>/dev/null; }
panel_shown() {
  local n
  n=$(panel_in "$1")
  [ "${n:-0}" -gt 1000 ]
}
no_panel() { [ "$(panel_in top)" = 0 ] && [ "$(panel_in middle)" = 0 ] && [ "$(panel_in bottom)" = 0 ]; }
# shows SHOT: the window shows the picture of the screenshot SHOT (once it has drawn it).
shows() { until_true "$SHOW_LIMIT" "$PROBE" compare "$TITLE" "$SHOT" >/dev/null 2>&1; }
# other_window: the window of xev, another program that can take the focus.
other_window() { window_named '^Event Tester$'; }
open_other() {
  xev -geometry 100x100+1000+800 >/dev/null 2>&1 &
  OTHER_PIDS+=($!)
  OTHER=$(other_window) || fail "no second window to take the focus"
}
at_geometry() { [ "$($PROBE geometry "$TITLE" 2>/dev/null)" = "$1" ]; }

# held WHAT: the pause panel is shown and the game stands still.
held() {
  until_true "$SHOW_LIMIT" panel_shown middle || fail "no pause panel $1"
  still "$1"
}
# goes_on WHAT: after the pause, the game runs again (a new head step) and the panel is gone.
goes_on() {
  wait_for '"ev":"head"' $(($(trace_count '"ev":"head"') + 1))
  until_true "$SHOW_LIMIT" no_panel || fail "a panel is still shown $1"
}
# click_goes_on WHAT: a click on the picture ends the pause and the game runs again. A click
# that a busy display delivers before the window has taken the focus back is made again, as a
# person would.
heads_reach() { [ "$(trace_count '"ev":"head"')" -ge "$1" ]; }
click_goes_on() {
  local heads
  heads=$(($(trace_count '"ev":"head"') + 1))
  for _ in 1 2 3; do
    xdotool mousemove --window "$W" 300 300 click 1
    until_true 8 heads_reach "$heads" && break
  done
  goes_on "$1"
}
# to_play: from the title into a game, with the head moving.
to_play() {
  focus
  wait_for '"name":"title"'
  key space
  wait_for '"ev":"head"'
}
# shot_over: the shot fired has ended (the head has stepped again).
shot_over() { wait_for '"ev":"head"' $(($(trace_count '"ev":"head"') + 1)); }

# key_until KEY TEXT COUNT: types KEY every half second until the trace has TEXT x COUNT (for
# screens that throw keys away for a while).
key_until() {
  for _ in $(seq $((SHOW_LIMIT * 2))); do
    key "$1"
    sleep 0.5
    [ "$(trace_count "$2")" -ge "$3" ] && return 0
  done
  fail "$1 never led to $2"
}
# quits_with STATUS WHAT: the game ends with STATUS.
quits_with() {
  ended_within
  [ "$STATUS" -eq "$1" ] || fail "$2 gave status $STATUS"
}
close_window() {
  $PROBE close "$TITLE" || fail "cannot close the window"
  ended_within
}
recorded() { grep -q "^[0-9]*\.[0-9]\{6\} $1\$" "$RUN/rec.txt"; }
recording_ends() {
  tail -1 "$RUN/rec.txt" | grep -q '^[0-9]*\.[0-9]\{6\} end$' || fail "the recording does not end with end"
}

# --- The picture: the window's size and title, screenshots, letterboxed in any shape. --------
part_picture() {
  start picture --data "$DATA" --trace trace.jsonl
  focus
  wait_for '"name":"title"'
  until_true "$SHOW_LIMIT" eval '[ "$($PROBE size "$TITLE")" = "960 720" ]' ||
    fail "the window is $($PROBE size "$TITLE"), not 960 720"
  xdotool getwindowname "$W" | grep -q "F1 help, P pause, M sound" ||
    fail "the window's title does not show the host keys: $(xdotool getwindowname "$W")"

  # F12 saves the picture as the window shows it and says where; Shift+F12 the game's own.
  screenshot "from F12" F12
  [ "$(png_size "$SHOT")" = "960 720" ] || fail "F12 saved $(png_size "$SHOT"), not the 960x720 shown"
  until_true "$SHOW_LIMIT" panel_shown bottom || fail "the window does not say where the screenshot went"
  until_true "$SHOW_LIMIT" grep -qF "screenshot $SHOT" "$RUN/err.txt" ||
    fail "standard error does not name $SHOT"
  until_true "$SHOW_LIMIT" no_panel || fail "the screenshot notice does not go"
  screenshot "from Shift+F12 in the start folder"
  until_true "$SHOW_LIMIT" no_panel || fail "the screenshot notice does not go"
  [[ "$(basename "$SHOT")" =~ ^gorbel-[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{6}\.png$ ]] ||
    fail "screenshot name $(basename "$SHOT")"
  [ "$(png_size "$SHOT")" = "320 200" ] || fail "Shift+F12 saved $(png_size "$SHOT"), not 320x200"
  shows || fail "the window does not show the screenshot's picture"
  # Letterboxed in a wide and in a tall window.
  xdotool windowmove "$W" 0 0
  xdotool windowsize "$W" 1200 720
  shows || fail "the 1200x720 window does not show the picture at 4:3"
  xdotool windowsize "$W" 640 900
  shows || fail "the 640x900 window does not show the picture at 4:3"
  close_window
  [ "$STATUS" -eq 0 ] || fail "closing at the title gave status $STATUS"
  echo "ok: window size and title, screenshots, letterbox"
}

# --- Paused by P, by the Pause key, with the help (F1) and by focus lost to another window: the
# game stands still, and neither these keys nor the key or click that goes on reach it; Ctrl-C
# while paused quits.
part_pause() {
  start pause --data "$DATA" --trace trace.jsonl --record rec.txt
  to_play
  key w
  wait_for '"ev":"fire"'
  shot_over
  fires=$(trace_count '"ev":"fire"')
  key p
  held "after P"
  $PROBE grab "$TITLE" "$WORK/paused.png"
  key space
  goes_on "after a key"
  key Pause
  held "after Pause"
  click_goes_on "after a click"
  key F1
  held "with the help"
  $PROBE grab "$TITLE" "$WORK/help.png"
  key Return
  goes_on "after the help"
  key m
  until_true "$SHOW_LIMIT" panel_shown bottom || fail "no notice of the sound going off"
  $PROBE grab "$TITLE" "$WORK/sound-off.png"
  until_true "$SHOW_LIMIT" no_panel || fail "the sound notice does not go"
  key m
  open_other
  xdotool windowfocus "$OTHER"
  held "when the window lost the focus"
  xdotool windowfocus --sync "$W" 2>/dev/null
  click_goes_on "after the focus came back"
  until_true "$SHOW_LIMIT" no_panel || fail "the sound notice does not go"
  [ "$(trace_count '"ev":"fire"')" -eq "$fires" ] || fail "a pause key or a resume fired"

  # The focus lost again and back: still paused until a key, and Ctrl-C then quits.
  xdotool windowfocus "$OTHER"
  held "when the window lost the focus again"
  xdotool windowfocus --sync "$W" 2>/dev/null
  held "when the focus came back without a key"
  key ctrl+c
  quits_with 0 "Ctrl-C while paused"
  grep -q '"ev":"quit"' "$RUN/trace.jsonl" || fail "Ctrl-C while paused: no quit in the trace"
  [ "$(trace_count '"ev":"fire"')" -eq "$fires" ] || fail "a pause key or a resume fired"
  recorded 'key ctrl-c' || fail "the recording has no Ctrl-C"
  recording_ends
  for k in F12 f12 f1 p m '\r'; do
    grep -qF " key $k" "$RUN/rec.txt" && fail "the host key $k reached the game"
  done
  [ "$(grep -c ' key space$' "$RUN/rec.txt")" -eq 1 ] || fail "the space bar that ended a pause reached the game"
  replays_exactly "a run quit while paused"
  echo "ok: pause, help, mute, focus lost, Ctrl-C while paused, exact replay"
}

# --- Keys reach the game and are recorded: play, a held key, score, menu, a new game, Ctrl-C. -
part_keys() {
  start keys --data "$DATA" --trace trace.jsonl --record rec.txt
  to_play
  # Held for 2 s of real time: at least 0.6 s of the game's, which is two repeats, even on a
  # machine far behind.
  xdotool keydown x
  sleep 2
  xdotool keyup x
  key F2 Up Delete Escape
  key t
  wait_for '"name":"score"'
  key_until ctrl+p '"name":"menu"' 1
  key 5
  wait_for '"name":"title"' 2
  key space
  wait_for '"name":"play"' 2
  wait_for '"ev":"head"' 2
  key ctrl+c
  quits_with 0 "Ctrl-C"
  grep -q '"ev":"quit"' "$RUN/trace.jsonl" || fail "no quit in the trace"
  grep -q '^# ticks [0-9]*$' "$RUN/rec.txt" || fail "the recording has no tick count"
  for k in space x f2 up del esc t ctrl-p 5 ctrl-c; do
    recorded "key $k" || fail "the recording has no key $k"
  done
  recording_ends

  # The held x repeated as the PC's keyboard does, in the game's time: no repeat before its
  # time (500 ms after the press, then one each 1/10.9 s). How closely the repeats keep to that
  # on a busy machine is the typematic unit's tests' to say.
  awk '$2 == "key" && $3 == "x" { t[n++] = $1 }
       END {
         if (n < 3) { print "held x gave " n " keys"; exit 1 }
         for (i = 1; i < n; i++) {
           due = 500 + (i - 1) * 1000 / 10.9
           if (t[i] - t[0] < due - 0.001) { print "repeat " i " after " t[i] - t[0] " ms, due at " due; exit 1 }
         }
       }' "$RUN/rec.txt" || fail "typematic repeat"
  replays_exactly "a run with keys"
  echo "ok: keys, typematic repeat recorded, score, menu, Ctrl-C, exact replay"
}

# --- A game played for real: hits, misses, advances and a crash, then the score screen. -------
part_game() {
  start game --data "$DATA" --trace trace.jsonl --ticks 4660
  to_play
  # Aimed from the trace: one hit on the wanted lane, then misses on one other lane (1, or 3
  # while 1 is wanted), each of which pushes that lane's ship on, so that it soon reaches the
  # buildings. The head may move on between a look and a shot: the trace tells what happened.
  last() { trace_now | grep -F "\"ev\":\"$1\"" | tail -1 | sed -n "s/.*\"$2\":\([0-9]*\).*/\1/p"; }
  more_than() { [ "$(trace_count "$1")" -gt "$2" ]; }
  local frame lane wanted target fires
  for _ in $(seq 1200); do
    trace_now | grep -qF '"ev":"attack"' && trace_now | grep -qF '"hit":true' &&
      trace_now | grep -qF '"hit":false' && break
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended during play"
    frame=$(last head frame)
    lane=$((${frame:-0} == 4 ? 2 : ${frame:-0}))  # the head sweeps 1, 2, 3 and back over 2
    wanted=$(last wanted lane)
    target=$((${wanted:-0} == 1 ? 3 : 1))
    if { [ "$(trace_count '"hit":true')" -eq 0 ] && [ "$lane" = "$wanted" ]; } ||
      { [ "$(trace_count '"hit":true')" -gt 0 ] && [ "$lane" = "$target" ]; }; then
      fires=$(trace_count '"ev":"fire"')
      key i
      # The shot and its effects, before the next look (keys are thrown away at a new round).
      until_true 10 more_than '"ev":"fire"' "$fires" &&
        until_true 10 more_than '"ev":"head"' "$(trace_count '"ev":"head"')"
    fi
    sleep 0.1
  done
  wait_for '"ev":"round","n":2'
  for what in '"hit":true' '"hit":false' '"ev":"advance"' '"ev":"attack"'; do
    trace_now | grep -qF "$what" || fail "no $what in a game played with real keys"
  done
  key_until T '"name":"score"' 1
  wait_for '"ev":"score"'
  close_window
  echo "ok: a game with hits, misses, advances and a crash"
}

# --- Closing the window, Ctrl-Break, a run-time error, no display. ----------------------------
part_endings() {
  # Closing the window ends the program at once, waiting at the title and in play.
  start close-title --data "$DATA" --trace trace.jsonl --record rec.txt
  window >/dev/null || fail "no window appeared"
  wait_for '"name":"title"'
  close_window
  [ "$STATUS" -eq 0 ] || fail "closing at the title gave status $STATUS"
  recording_ends
  start close-play --data "$DATA" --trace trace.jsonl
  to_play
  close_window
  [ "$STATUS" -eq 0 ] || fail "closing in play gave status $STATUS"
  echo "ok: closing the window"

  # Ctrl+Pause is Ctrl-Break: in play it quits like Ctrl-C, in the help too, and it replays.
  start break --data "$DATA" --trace trace.jsonl --record rec.txt
  to_play
  key ctrl+Pause
  quits_with 0 "Ctrl-Break in play"
  recorded break || fail "the recording has no break"
  replays_exactly "Ctrl-Break"
  start break-help --data "$DATA" --trace trace.jsonl --record rec.txt
  to_play
  key F1
  until_true "$SHOW_LIMIT" panel_shown middle || fail "no help"
  still "with the help"
  key ctrl+Pause
  quits_with 0 "Ctrl-Break with the help shown"
  recorded break || fail "the recording has no break"
  replays_exactly "Ctrl-Break with the help shown"
  echo "ok: Ctrl-Break, in play and with the help shown"

  # A run-time error stays on the screen until a key is pressed.
  mkdir -p "$WORK/empty"
  start error --data "$WORK/empty" --trace trace.jsonl
  focus
  wait_for '"ev":"exit"'
  until_true "$SHOW_LIMIT" panel_shown bottom || fail "the window does not say what went wrong"
  kill -0 "$GAME_PID" 2>/dev/null || fail "the window did not stay up after the error"
  until_true "$SHOW_LIMIT" grep -qF "press a key or close the window to quit" "$RUN/err.txt" ||
    fail "no word of how to quit"
  grep -q "File not found" "$RUN/err.txt" || fail "no File not found message"
  grep -qF "The game file GORBEL1.SCR is not in the folder $WORK/empty." "$RUN/err.txt" ||
    fail "standard error does not name the file and the folder: $(cat "$RUN/err.txt")"
  $PROBE grab "$TITLE" "$WORK/error.png"
  xdotool windowfocus --sync "$W" 2>/dev/null
  key Escape
  ended_within
  [ "$STATUS" -ne 0 ] || fail "the error ended with status 0"
  echo "ok: run-time error"

  # No display: one clear line and a non-zero status.
  local n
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
}

# --- Host faults: closing during a shot, no audio device, hidden and shown, focus lost during a
# shot, and a flood of keys.
part_faults() {
  # Closed in a shot (a third of a second from its first tone), the shot does not go on: judged
  # in the game's time, by the recording's end (when the game took the close) against the
  # trace's fire (when the shot ended). A machine too busy to take the close before the shot
  # ended shows nothing either way: tried again then.
  local try fire_ms end_ms
  for try in 1 2 3; do
    start "close-shot-$try" --data "$DATA" --trace trace.jsonl --record rec.txt
    to_play
    key i
    wait_for '"ev":"tone"'
    close_window
    [ "$STATUS" -eq 0 ] || fail "closing during a shot gave status $STATUS"
    recording_ends
    end_ms=$(awk '$2 == "end" { print $1 }' "$RUN/rec.txt")
    fire_ms=$(trace_now | sed -n 's/^{"t":\([0-9.]*\),"ev":"fire".*/\1/p' | head -1)
    [ -n "$fire_ms" ] || break
    awk -v f="$fire_ms" -v e="$end_ms" 'BEGIN { exit !(f > e) }' &&
      fail "the shot went on after the window was closed (closed at $end_ms ms, fired at $fire_ms ms)"
    [ "$try" -lt 3 ] || echo "note: the close came after the shot's end three times; nothing to judge"
  done

  SDL_AUDIODRIVER=no-such-driver start no-audio --data "$DATA" --trace trace.jsonl
  window >/dev/null || fail "no window appeared without an audio device"
  to_play
  wait_for '"ev":"head"' 2
  [ "$(grep -ci 'audio\|sound' "$RUN/err.txt")" -eq 1 ] ||
    fail "no audio device should be said once: $(cat "$RUN/err.txt")"
  key ctrl+c
  quits_with 0 "the silent game"

  start faults --data "$DATA" --trace trace.jsonl
  to_play
  # Hidden (as a minimised window is without a window manager): the game waits.
  xdotool windowunmap --sync "$W"
  still "while its window was hidden"
  xdotool windowmap --sync "$W"
  xdotool windowfocus --sync "$W" 2>/dev/null
  held "after the window was shown again"
  key Return
  goes_on "after the window was hidden"

  # Focus moves to another window in the middle of a shot: the shot waits, then ends.
  open_other
  fires=$(trace_count '"ev":"fire"')
  tones=$(trace_count '"ev":"tone"')
  key w
  wait_for '"ev":"tone"' $((tones + 1))
  xdotool windowfocus "$OTHER"
  held "in a shot, when the window lost the focus"
  xdotool windowfocus --sync "$W" 2>/dev/null
  fired() { [ "$(trace_count '"ev":"fire"')" -ge $((fires + 1)) ]; }
  for _ in 1 2 3; do
    xdotool mousemove --window "$W" 300 300 click 1
    until_true 8 fired && break
  done
  wait_for '"ev":"fire"' $((fires + 1))
  # The shot's effects end before the keys below, which would fill the type-ahead buffer.
  shot_over

  # A flood of keys (about 500 a second) that the game does not act on, then T: the game must
  # still answer. Keys that come while the type-ahead buffer is full are lost, as on the PC, so
  # T is pressed again while no answer has come.
  xdotool type --delay 2 "$(printf 'x%.0s' $(seq 400))"
  sleep 0.5
  local t0 t1
  answered() { [ "$(trace_count '"reason":"key"')" -ge 1 ]; }
  t0=$(date +%s%N)
  for _ in $(seq 5); do
    key T
    until_true 2 answered && break
  done
  wait_for '"reason":"key"'
  t1=$(date +%s%N)
  [ $(((t1 - t0) / 1000000)) -lt 10000 ] ||
    fail "T after a flood of keys took $(((t1 - t0) / 1000000)) ms"

  # Hidden and shown again at the score screen (a still picture): the window shows it again.
  wait_for '"ev":"score"'
  still "at the score screen"
  xdotool windowunmap --sync "$W"
  sleep 0.3
  xdotool windowmap --sync "$W"
  xdotool windowfocus --sync "$W" 2>/dev/null
  for _ in 1 2 3; do
    xdotool mousemove --window "$W" 300 300 click 1
    until_true 8 no_panel && break
  done
  until_true "$SHOW_LIMIT" no_panel || fail "the pause panel stays after a click"
  screenshot "after the window was shown again"
  until_true "$SHOW_LIMIT" no_panel || fail "the screenshot notice does not go"
  shows || fail "the window shown again does not show the picture"
  close_window
  echo "ok: host faults (close in a shot, no audio, hidden and shown, focus lost, key flood)"
}

# fullscreen_and_back HOW: F11 and Alt+Enter, each laid out for the display at 4:3 and back as
# it was.
fullscreen_and_back() {
  local before
  before=$($PROBE geometry "$TITLE")
  screenshot "before fullscreen $1"
  until_true "$SHOW_LIMIT" no_panel || fail "the screenshot notice does not go"
  for k in alt+Return F11; do
    key "$k"
    until_true "$SHOW_LIMIT" at_geometry "0 0 1280 1024" ||
      fail "$k $1: the window is at $($PROBE geometry "$TITLE"), not over the display"
    shows || fail "$k $1: the fullscreen picture is not laid out at 4:3"
    key "$k"
    until_true "$SHOW_LIMIT" at_geometry "$before" ||
      fail "$k twice $1: the window is at $($PROBE geometry "$TITLE"), not $before"
    shows || fail "$k twice $1: the picture is not laid out as before"
  done
}

# --- Fullscreen and back without a window manager (which leaves the window to the program), and
# the joystick notice.
part_fullscreen() {
  start fullscreen --data "$DATA" --trace trace.jsonl
  focus
  wait_for '"name":"title"'
  fullscreen_and_back "without a window manager"
  key F11
  until_true "$SHOW_LIMIT" at_geometry "0 0 1280 1024" || fail "F11 again"
  shows || fail "the fullscreen picture is not laid out at 4:3"
  screenshot "in fullscreen" F12
  [ "$(png_size "$SHOT")" = "1280 960" ] || fail "F12 in fullscreen saved $(png_size "$SHOT"), not 1280x960"
  close_window
  start fullscreen-start --data "$DATA" --trace trace.jsonl --fullscreen
  window >/dev/null || fail "no window appeared"
  wait_for '"name":"title"'
  until_true "$SHOW_LIMIT" at_geometry "0 0 1280 1024" ||
    fail "--fullscreen without a window manager: the window is at $($PROBE geometry "$TITLE")"
  close_window
  echo "ok: fullscreen without a window manager"

  # Joystick control on with no controller: the window says so.
  start joystick --data "$DATA" --trace trace.jsonl
  focus
  wait_for '"name":"title"'
  key ctrl+p
  wait_for '"name":"menu"'
  key 4
  key y
  wait_for '"name":"joystickControl","value":true'
  key 5
  wait_for '"name":"title"' 2
  until_true "$SHOW_LIMIT" panel_shown top || fail "no notice that no controller is connected"
  $PROBE grab "$TITLE" "$WORK/joystick.png"
  close_window
  echo "ok: joystick notice"
}

# --- Under a window manager (openbox): fullscreen and back, and minimised. -------------------
part_openbox() {
  command -v openbox >/dev/null || fail "openbox is not installed"
  # Started again when it gives up at once (a busy display can refuse a connection).
  local wm try
  wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
  wm_trying() { wm_up || ! kill -0 "$wm" 2>/dev/null; }
  for try in 1 2 3; do
    openbox >"$WORK/openbox.log" 2>&1 &
    wm=$!
    OTHER_PIDS+=("$wm")
    until_true "$SHOW_LIMIT" wm_trying
    wm_up && break
    [ "$try" -lt 3 ] || fail "openbox did not start: $(tail -3 "$WORK/openbox.log")"
  done
  start openbox --data "$DATA" --trace trace.jsonl --record rec.txt
  W=$(window) || fail "no window appeared under openbox"
  wait_for '"name":"title"'
  xdotool windowactivate --sync "$W" 2>/dev/null
  # The window manager has placed the window once it says where.
  until_true "$SHOW_LIMIT" eval '[ -n "$($PROBE geometry "$TITLE" 2>/dev/null)" ]'
  fullscreen_and_back "under openbox"
  key space
  wait_for '"ev":"head"'
  xdotool windowminimize --sync "$W"
  still "while minimised"
  xdotool windowactivate --sync "$W" 2>/dev/null
  held "after the window came back"
  key Return
  goes_on "after it was minimised"
  key ctrl+c
  ended_within
  replays_exactly "a minimised run"
  echo "ok: fullscreen and minimised under openbox"
}

# --- A class's roster: who is playing, asked before the game starts. -------------------------
# in_language NAME WORDS: a run that the caller started (with a roster, so it asks who is playing)
# speaks the language whose hint in the title bar is WORDS; the question, the help and the pause
# are shown and grabbed as NAME-*.png; closing the window ends it.
in_language() {
  local name=$1 words=$2 shots=${GORBEL_LANGUAGE_SHOTS:-$WORK/shots}
  mkdir -p "$shots"
  focus
  until_true "$SHOW_LIMIT" panel_shown middle || fail "no question who is playing ($name)"
  xdotool getwindowname "$W" | grep -qF "$words" ||
    fail "the title bar is not in $name: $(xdotool getwindowname "$W")"
  $PROBE grab "$TITLE" "$shots/$name-question.png" || fail "no picture of the question ($name)"
  key Return
  wait_for '"name":"title"'
  key F1
  until_true "$SHOW_LIMIT" panel_shown middle || fail "no help ($name)"
  $PROBE grab "$TITLE" "$shots/$name-help.png" || fail "no picture of the help ($name)"
  key p  # the help goes, the game goes on
  key p
  until_true "$SHOW_LIMIT" panel_shown middle || fail "no pause ($name)"
  $PROBE grab "$TITLE" "$shots/$name-pause.png" || fail "no picture of the pause ($name)"
  close_window
  if grep -q "no translation" "$RUN/err.txt"; then fail "a note for $name: $(cat "$RUN/err.txt")"; fi
}

part_languages() {
  mkdir -p "$WORK/config-system/gorbel-qex"
  local roster='players = Ana, Zoë, Élodie, Jürgen, Inês, Ñuño\n'
  printf "$roster" >"$WORK/config-system/gorbel-qex/settings.conf"
  LANG=fr_FR.UTF-8 start fr --data "$DATA" --trace trace.jsonl --no-history
  in_language fr "F1 aide, P pause"
  start de --data "$DATA" --trace trace.jsonl --no-history --lang de
  in_language de "F1 Hilfe, P Pause"
  LANGUAGE=pt:fr start pt --data "$DATA" --trace trace.jsonl --no-history
  in_language pt "F1 ajuda, P pausa"
  # A classroom's image: the file for every user says the language, over the desktop's.
  printf "${roster}language = es\n" >"$WORK/config-system/gorbel-qex/settings.conf"
  LANG=de_DE.UTF-8 start es --data "$DATA" --trace trace.jsonl --no-history
  in_language es "F1 ayuda, P pausa"
  # A language without a catalog: English, and a note that says so.
  start xx --data "$DATA" --trace trace.jsonl --no-history --lang xx
  focus
  until_true "$SHOW_LIMIT" panel_shown middle || fail "no question who is playing (xx)"
  xdotool getwindowname "$W" | grep -qF "F1 help, P pause" ||
    fail "the title bar is not in English: $(xdotool getwindowname "$W")"
  grep -qF "no translation into 'xx'" "$RUN/err.txt" || fail "no note of the unknown language"
  key Escape
  close_window
}

part_roster() {
  mkdir -p "$WORK/config-system/gorbel-qex"
  printf 'players = Ana, Ben, Cai\nlock = yes\nspeed = 3\n' >"$WORK/config-system/gorbel-qex/settings.conf"
  local history="$WORK/roster-history.sqlite"
  start roster --data "$DATA" --trace trace.jsonl --record rec.txt --history "$history"
  focus
  until_true "$SHOW_LIMIT" panel_shown middle || fail "no question who is playing"
  # Nothing of the game has begun while it asks: no picture of its own, no trace.
  still "while asking who is playing"
  [ "$(trace_count '"ev"')" = 0 ] || fail "the game began before the name was chosen"
  # F1 shows the keys below the question, and hides them again.
  local below
  below=$(panel_in bottom)
  key F1
  until_true "$SHOW_LIMIT" eval '[ "$(panel_in bottom)" -gt $((below + 1000)) ]' ||
    fail "F1 shows nothing at the question"
  key F1
  until_true "$SHOW_LIMIT" eval '[ "$(panel_in bottom)" = "$below" ]' ||
    fail "F1 again does not hide the keys"
  key b
  key Return
  wait_for '"name":"title"'
  xdotool getwindowname "$W" | grep -qF "Playing as Ben" ||
    fail "the window's title does not say who is playing: $(xdotool getwindowname "$W")"
  # The refused line, at the title (at the top) as on standard error.
  grep -qF "unknown setting 'speed'" "$RUN/err.txt" || fail "the refused line is not on standard error"
  until_true "$SHOW_LIMIT" panel_shown top || fail "the refused line is not shown at the title"
  # Locked, the menu says its choices are kept to the run, and nothing is saved.
  key ctrl+p
  wait_for '"name":"menu"'
  until_true "$SHOW_LIMIT" panel_shown bottom || fail "the menu does not say it is locked"
  key 1
  key 3
  wait_for '"ev":"setting"'
  key 5
  wait_for '"name":"title"' 2
  [ ! -e "$RUN/config/gorbel-qex/settings.conf" ] || fail "a locked menu's choice was saved"
  key space
  wait_for '"ev":"head"'
  key space  # a shot: a game in which something was fired is recorded
  wait_for '"ev":"fire"'
  shot_over
  key t
  wait_for '"name":"score"'
  until_true "$SHOW_LIMIT" panel_shown bottom || fail "the score screen does not say who played"
  # After the game the question comes back, Ben lit; nothing reaches the game meanwhile. The
  # next child, Ana, plays the next game.
  until_true "$SHOW_LIMIT" panel_shown middle || fail "no question who plays next"
  key x
  sleep 0.5
  [ "$(trace_count '"name":"play"')" = 1 ] || fail "a key at the question reached the game"
  key a
  key Return
  wait_for '"name":"play"' 2
  xdotool getwindowname "$W" | grep -qF "Playing as Ana" ||
    fail "the window's title does not say Ana plays next: $(xdotool getwindowname "$W")"
  wait_for '"ev":"head"' "$(($(trace_count '"ev":"head"') + 1))"
  key space
  wait_for '"ev":"fire"' 2
  shot_over
  key t
  wait_for '"name":"score"' 2
  # Enter plays on as the player lit: Ana again.
  until_true "$SHOW_LIMIT" panel_shown middle || fail "no question after the second game"
  key Return
  wait_for '"name":"play"' 3
  wait_for '"ev":"head"' "$(($(trace_count '"ev":"head"') + 1))"
  key ctrl+c
  quits_with 0 "Ctrl-C in the third game"
  replays_exactly "a run whose players were asked"
  # Each game went into its own child's record, and no one else's (the third, nothing fired in
  # it, is not recorded).
  local report="$WORK/roster-report"
  "$GORBEL" report --history "$history" --player Ben --out "$report" >"$RUN/report.txt" 2>&1 ||
    fail "no games of Ben in the record: $(cat "$RUN/report.txt")"
  [ "$(grep -c ",Ben," "$report/games.csv")" = 1 ] ||
    fail "Ben's game is not his alone: $(cat "$report/games.csv")"
  "$GORBEL" report --history "$history" --player Ana --out "$report" >"$RUN/report.txt" 2>&1 ||
    fail "no games of Ana in the record: $(cat "$RUN/report.txt")"
  [ "$(grep -c ",Ana," "$report/games.csv")" = 1 ] ||
    fail "Ana's game is not hers: $(cat "$report/games.csv")"
  ! "$GORBEL" report --history "$history" --player "$(id -un)" --out "$report" >/dev/null 2>&1 ||
    fail "the game went under the account's name"

  # --player answers the question; --classic reads no roster: neither asks.
  for how in "--player Cai" "--classic"; do
    # shellcheck disable=SC2086
    start "roster-${how#--}" --data "$DATA" --trace trace.jsonl --no-history $how
    focus
    wait_for '"name":"title"'
    close_window
  done
  echo "ok: who is playing asked from the roster and recorded under the name chosen"
}

# --- The window lost or the game not saved. ----------------------------------------------------
part_lost() {
  # Another program destroys the window (xdotool windowclose): Xlib's error would end the program
  # at once; the run ends in order instead.
  local history="$WORK/lost-history.sqlite"
  start destroyed --data "$DATA" --trace trace.jsonl --record rec.txt --history "$history" \
    --player Kim
  W=$(window) || fail "no window appeared"
  to_play
  key i  # a shot, so that the game tells something and is kept
  wait_for '"ev":"fire"'
  shot_over
  xdotool windowclose "$W" 2>/dev/null
  ended_within
  [ "$STATUS" -eq 1 ] || fail "a window destroyed gave status $STATUS"
  grep -q "the window was closed by another program" "$RUN/err.txt" ||
    fail "no word of the window destroyed: $(cat "$RUN/err.txt")"
  ! grep -q "X Error of failed request" "$RUN/err.txt" || fail "Xlib ended the program itself"
  [ -s "$RUN/trace.jsonl" ] && ! ls "$RUN"/.trace.jsonl.tmp-* >/dev/null 2>&1 ||
    fail "the trace was left as a temporary file"
  grep -q '"ev":"exit"' "$RUN/trace.jsonl" || fail "the trace has no exit"
  recording_ends
  "$GORBEL" report --history "$history" --player Kim --out "$WORK/lost-report" \
    >"$RUN/report.txt" 2>&1 || fail "the game in progress was not saved: $(cat "$RUN/report.txt")"
  echo "ok: the window destroyed by another program"

  # A record another program keeps locked past every retry: the game is played, and its loss
  # said in the window before it closes, and in the exit status.
  mkfifo "$WORK/holder"
  sqlite3 "$history" <"$WORK/holder" >/dev/null 2>&1 &
  OTHER_PIDS+=($!)
  exec 9>"$WORK/holder"
  echo "BEGIN IMMEDIATE;" >&9
  start unsaved --data "$DATA" --trace trace.jsonl --history "$history" --player Kim
  to_play
  key i
  wait_for '"ev":"fire"'
  shot_over
  key ctrl+c
  wait_for '"ev":"exit"'
  until_true "$SHOW_LIMIT" panel_shown bottom || until_true 1 panel_shown top ||
    until_true 1 panel_shown middle || fail "the window closed without saying the game was not saved"
  ended_within
  [ "$STATUS" -eq 1 ] || fail "a game not saved gave status $STATUS"
  grep -q "could not be saved" "$RUN/err.txt" || fail "no word on standard error: $(cat "$RUN/err.txt")"
  exec 9>&-  # the other program lets go
  echo "ok: a game that cannot be saved"
}

case $PART in
  picture | pause | keys | game | endings | faults | fullscreen | openbox | roster | lost | languages) "part_$PART" ;;
  *) fail "no part $PART" ;;
esac
