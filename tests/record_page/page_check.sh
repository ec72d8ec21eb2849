#!/usr/bin/env bash
# The report of recorded headless games, opened in headless Chromium: the page (self-contained,
# its grids against facts.csv, on a desktop and a phone, printed) and the picture.
#   page_check.sh GORBEL DATA_DIR
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
WEB=$HERE/../web
gorbel=$1 data=$2

source "$WEB/playwright_ready.sh" || exit 0

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$HERE/record_games.sh" "$gorbel" "$data" "$work/history.sqlite" "$work/games"
"$gorbel" report --history "$work/history.sqlite" --player Robin --out "$work/report" >/dev/null
export REPORT_DIR=$work/report SHOTS_DIR=${GORBEL_SHOTS_DIR:-}
exec node --test "$HERE/page.test.mjs"
