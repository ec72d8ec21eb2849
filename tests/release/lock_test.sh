#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Two releases at once: while one holds the source tree or the output folder, a second ./release
# stops at once, names the folder and touches nothing. The release runs from a copy of its
# scripts in a scratch tree, stopped at the lock, so no package is built: the test of the whole
# release is release.deb's and release.source_tarball's.
#   lock_test.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
holder=""
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}
command -v flock >/dev/null || { echo "SKIPPED: no flock"; exit 77; }

root=$work/tree
mkdir -p "$root/tools/release"
cp "$src/release" "$root/"
# Packages are not the test's business: none is looked for or installed.
printf 'ensure_packages() { :; }\nBUILD_PACKAGES=()\n' >"$root/tools/setup.sh"
cp "$src/tools/release/common.sh" "$root/tools/release/"

# hold FOLDER: another release holds FOLDER until the holder is killed.
hold() {
  mkdir -p "$1"
  rm -f "$work/held"
  # The holder's sleep (its number in held) keeps the lock; flock ends with it.
  flock --nonblock --close "$1" sh -c "echo \$\$ >'$work/held.new' && mv '$work/held.new' '$work/held'; exec sleep 600" \
    </dev/null >/dev/null 2>&1 &
  for _ in $(seq 600); do
    [ -s "$work/held" ] && { holder=$(cat "$work/held"); return 0; }
    sleep 0.05
  done
  fail "could not take $1 for the test"
}
free() {
  kill "$holder"
  wait 2>/dev/null
  holder=""
}

# expect_refused CASE FOLDER DIR: ./release DIR stops with status 75 naming FOLDER, and makes
# nothing in DIR.
expect_refused() {
  local status=0
  timeout 60 "$root/release" "$3" >"$work/out.txt" 2>"$work/err.txt" || status=$?
  [ "$status" -eq 75 ] || fail "$1: status $status, not 75: $(cat "$work/err.txt")"
  grep -qxF "release: another release is running in $2 (it builds in its build trees)" \
    "$work/err.txt" ||
    grep -qxF "release: another release is running in $2 (it writes its files there)" \
      "$work/err.txt" ||
    fail "$1: the message does not name $2: $(cat "$work/err.txt")"
  [ -z "$(ls -A "$3")" ] || fail "$1: something was made in $3: $(ls -A "$3")"
  echo "ok: $1"
}

hold "$root"
expect_refused "a release running in the same source tree" "$root" "$work/out-a"
free
hold "$work/out-b"
expect_refused "a release writing into the same folder" "$work/out-b" "$work/out-b"
free

# With nothing held the release gets past the lock (and stops at the next step here: the
# scratch tree is no git work tree), and leaves no lock behind.
"$root/release" "$work/out-c" >"$work/out.txt" 2>"$work/err.txt"
grep -q "another release" "$work/err.txt" && fail "refused with nothing held: $(cat "$work/err.txt")"
flock --nonblock "$root" true && flock --nonblock "$work/out-c" true ||
  fail "a lock stayed after the release ended"
echo "ok: alone, the release runs and leaves no lock"
