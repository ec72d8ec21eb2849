#!/usr/bin/env bash
# Records a few headless games of the player Robin (or PLAYER): shots at an even pace, a faster
# and a slower player, games ended by the clock, by T and by lost buildings.
#   record_games.sh GORBEL DATA_DIR HISTORY_FILE WORK_DIR [PLAYER [FIRST_TICKS]]
set -euo pipefail
gorbel=$1 data=$2 history=$3 work=$4 player=${5:-Robin} ticks=${6:-977}
mkdir -p "$work"
n=0
for pace in 610 770 900 1130 1370 1690; do
  n=$((n + 1))
  script=$work/game$n.script
  {
    echo "1000 key space"
    for ((t = 1500; t < 118000; t += pace)); do echo "$t key i"; done
    echo "119000 key t"
    echo "121000 end"
  } >"$script"
  "$gorbel" --headless --script "$script" --ticks $((n * ticks)) --data "$data" \
    --history "$history" --player "$player"
done
