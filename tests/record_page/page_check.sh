#!/usr/bin/env bash
# The report of recorded headless games, opened in headless Chromium: the page (self-contained,
# its grids against facts.csv, on a desktop and a phone, printed) and the picture.
#   page_check.sh GORBEL DATA_DIR
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
WEB=$HERE/../web
gorbel=$1 data=$2

if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null && ! command -v chromium-browser >/dev/null; then
  echo "chromium cannot start: there is none on PATH (Debian's package chromium)"
  exit 0
fi
# playwright-core from the browser test's package-lock.json, installed the same way and under the
# same lock as that test does it (no browser download: Debian's chromium is driven).
stamp="$WEB/node_modules/.installed-lock"
if ! cmp -s "$WEB/package-lock.json" "$stamp"; then
  (
    flock 9
    if ! cmp -s "$WEB/package-lock.json" "$stamp"; then
      (cd "$WEB" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
      cp "$WEB/package-lock.json" "$stamp"
    fi
  ) 9>"${TMPDIR:-/tmp}/gorbel-web-npm.lock"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$HERE/record_games.sh" "$gorbel" "$data" "$work/history.sqlite" "$work/games"
"$gorbel" report --history "$work/history.sqlite" --player Robin --out "$work/report" >/dev/null
export REPORT_DIR=$work/report SHOTS_DIR=${GORBEL_SHOTS_DIR:-}
exec node --test "$HERE/page.test.mjs"
