#!/usr/bin/env bash
# The README's picture of a report: games recorded headless, their report, the top of its page
# as headless Chromium shows it.
#   readme_picture.sh GORBEL DATA_DIR OUT.png
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
gorbel=$1 data=$2 out=$(realpath -m "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$HERE/record_games.sh" "$gorbel" "$data" "$work/history.sqlite" "$work/games"
"$gorbel" report --history "$work/history.sqlite" --player Robin --out "$work/report" >/dev/null
chromium=${CHROMIUM:-$(command -v chromium || command -v chromium-browser)}
"$chromium" --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size=900,900 \
  --screenshot="$out" "file://$work/report/report.html" >/dev/null 2>&1
echo "$out"
