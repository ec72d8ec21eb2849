#!/usr/bin/env bash
# Runs the browser test: installs playwright-core from package-lock.json into node_modules when
# it is not there yet (no browser is downloaded: Debian's chromium is driven), then the test.
#   e2e.sh WEB_DIR NATIVE_GORBEL DATA_DIR
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
export GORBEL_WEB_DIR=$1 GORBEL_BINARY=$2 GORBEL_DATA_DIR=$3

stamp="$HERE/node_modules/.installed-lock"
if ! cmp -s "$HERE/package-lock.json" "$stamp"; then
  # Two builds may run this at once; one installs, the other waits for it.
  (
    flock 9
    if ! cmp -s "$HERE/package-lock.json" "$stamp"; then
      (cd "$HERE" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
      cp "$HERE/package-lock.json" "$stamp"
    fi
  ) 9>"${TMPDIR:-/tmp}/gorbel-web-npm.lock"
fi

if [ -z "${CHROMIUM:-}" ] && ! command -v chromium >/dev/null && ! command -v chromium-browser >/dev/null; then
  echo "chromium cannot start: there is none on PATH (Debian's package chromium)"
  exit 0
fi
exec node --test "$HERE/e2e.test.mjs"
