#!/usr/bin/env bash
# Runs a browser test: installs playwright-core from package-lock.json into node_modules when
# it is not there yet (no browser is downloaded: Debian's chromium is driven), then the test.
#   e2e.sh TEST WEB_DIR NATIVE_GORBEL DATA_DIR
# TEST is a file of tests/web; WEB_DIR the web build, with the bundle in WEB_DIR/dist.
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
TEST=$1
export GORBEL_WEB_DIR=$2 GORBEL_BINARY=$3 GORBEL_DATA_DIR=$4
export GORBEL_WEB_DIST=$2/dist GORBEL_WEB_SITE=$2/dist/gorbel-qex-web

WEB=$HERE
source "$WEB/playwright_ready.sh" || exit 0
exec node --test "$HERE/$TEST"
