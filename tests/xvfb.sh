# Sourced by the tests that need a display of their own.
# start_xvfb DIR: starts an Xvfb on a display number nobody uses (it finds one itself and tells
# it on fd 3), leaving its number in DIR/display and its output in DIR/xvfb.log; sets XVFB_PID
# and exports DISPLAY. Returns 1 when it does not start.
start_xvfb() {
  local dir=$1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 200); do
    grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.05
  done
  grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null || return 1
  export DISPLAY=":$(cat "$dir/display")"
}
