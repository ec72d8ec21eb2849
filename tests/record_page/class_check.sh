#!/usr/bin/env bash
# The class report of records from two computers (one of them copied twice), opened in headless
# Chromium: its rows against class.csv, the links to each child's page, on a phone, printed.
#   class_check.sh GORBEL DATA_DIR
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
WEB=$HERE/../web
gorbel=$1 data=$2

source "$WEB/playwright_ready.sh" || exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/collected"
"$HERE/record_games.sh" "$gorbel" "$data" "$work/collected/room-1.sqlite" "$work/games1" Robin
"$HERE/record_games.sh" "$gorbel" "$data" "$work/collected/room-1.sqlite" "$work/games2" Sky 613
"$HERE/record_games.sh" "$gorbel" "$data" "$work/collected/room-2.sqlite" "$work/games3" robin 331
cp "$work/collected/room-1.sqlite" "$work/collected/room-1 (copy).sqlite"
# Each child's games on each computer, as a report of that record alone counts them.
games() {
  "$gorbel" report --history "$work/collected/$1" --player "$2" --out "$work/alone" |
    sed -n 's/^Practice record of .*: \([0-9]*\) games\?,.*/\1/p'
}
export CLASS_GAMES="$(($(games room-1.sqlite Robin) + $(games room-2.sqlite robin))),$(games room-1.sqlite Sky)"
"$gorbel" report --class --history "$work/collected" --out "$work/report" >/dev/null
export REPORT_DIR=$work/report SHOTS_DIR=${GORBEL_SHOTS_DIR:-}
exec node --test "$HERE/class.test.mjs"
