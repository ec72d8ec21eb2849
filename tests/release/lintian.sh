#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package passes lintian (Debian package lintian) with no error. Every tag lintian
# finds, down to the pedantic ones, is shown; tags below error are known and accepted (README,
# "Releases").
#   lintian.sh PACKAGE.deb
set -eu
if ! command -v lintian >/dev/null 2>&1; then
  echo "SKIP: lintian not found (Debian package lintian)"
  exit 77
fi
status=0
lintian --info --display-info --pedantic --color never --fail-on error "$1" || status=$?
[ "$status" -eq 0 ] || { echo "FAIL: lintian finds errors in $1"; exit 1; }
echo "ok: lintian finds no error in $1"
