#!/usr/bin/env bash
# The browser page's practice record in headless Chromium (web_record.test.mjs).
#   web_record.sh WEB_DIR NATIVE_GORBEL DATA_DIR
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
WEB=$HERE/../web
source "$WEB/playwright_ready.sh" || exit 0
export GORBEL_WEB_DIR=$1 GORBEL_BINARY=$2 GORBEL_DATA_DIR=$3 SHOTS_DIR=${GORBEL_SHOTS_DIR:-}
exec node --test "$HERE/web_record.test.mjs"
