#!/bin/sh
# The desktop entry passes desktop-file-validate (Debian package desktop-file-utils) with no
# warning or error. Hints are accepted: the entry is meant to sit in two main categories.
#   validate_desktop.sh FILE.desktop
set -eu
if ! command -v desktop-file-validate >/dev/null 2>&1; then
  echo "SKIP: desktop-file-validate not found (Debian package desktop-file-utils)"
  exit 77
fi
status=0
out=$(desktop-file-validate "$1" 2>&1) || status=$?
[ -n "$out" ] && echo "$out"
if [ "$status" -ne 0 ] || echo "$out" | grep -Eq ': (warning|error):'; then
  echo "FAIL: $1 does not validate"
  exit 1
fi
echo "ok: $1"
