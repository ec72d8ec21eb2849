#!/usr/bin/env bash
# Runs the browser test: installs playwright-core from package-lock.json into node_modules when
# it is not there yet (no browser is downloaded: Debian's chromium is driven), then the test.
#   e2e.sh WEB_DIR NATIVE_GORBEL DATA_DIR
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
export GORBEL_WEB_DIR=$1 GORBEL_BINARY=$2 GORBEL_DATA_DIR=$3

WEB=$HERE
source "$WEB/playwright_ready.sh" || exit 0
exec node --test "$HERE/e2e.test.mjs"
