#!/usr/bin/env bash
# A full disk under the practice record: the game that cannot be saved is reported (and ends
# the run with status 1), the games
# saved before stay readable, and saving works again once there is room. The disk is a small
# tmpfs mounted in a user and mount namespace of this test's own.
#   record_full_disk.sh GORBEL DATA_DIR
set -euo pipefail
if [ "${1:-}" != "--inside" ]; then
  if ! unshare -rm true 2>/dev/null; then
    echo "SKIP: no user namespace to mount a small tmpfs in"
    exit 77
  fi
  exec unshare -rm "$0" --inside "$@"
fi
shift
gorbel=$1 data=$2
work=$(mktemp -d)
disk=$work/disk
mkdir "$disk"
mount -t tmpfs -o size=400k tmpfs "$disk"
trap 'umount "$disk"; rm -rf "$work"' EXIT
db=$disk/history.sqlite

# A short game: two shots, then T.
printf '1000 key space\n1500 key i\n3000 key i\n4000 key t\n6000 key ctrl-c\n7000 end\n' \
  >"$work/game.script"
play() {
  "$gorbel" --headless --script "$work/game.script" --data "$data" --history "$db" \
    --player Ann 2>"$work/stderr"
}
games() {
  "$gorbel" report --history "$db" --player Ann --out "$work/out" >/dev/null 2>"$work/report-stderr" ||
    { cat "$work/report-stderr"; return 1; }
  echo $(($(wc -l <"$work/out/games.csv") - 1))
}
fail() { echo "FAIL: $*"; exit 1; }

play || fail "the first game's run failed"
[ ! -s "$work/stderr" ] || fail "unexpected messages: $(cat "$work/stderr")"
[ "$(games)" = 1 ] || fail "the first game was not saved"

# Fill the disk to the last block.
dd if=/dev/zero of="$disk/filler" bs=1k 2>/dev/null || true
# The game is played all the same; the game not saved makes the status 1.
status=0
play || status=$?
[ "$status" = 1 ] || fail "a game not saved on a full disk ended with status $status, not 1"
grep -q "the disk is full" "$work/stderr" || fail "no message about the full disk: $(cat "$work/stderr")"
echo "message: $(cat "$work/stderr")"
ls "$disk" | grep -q unreadable && fail "the record was moved aside on a full disk"

rm "$disk/filler"
[ "$(games)" = 1 ] || fail "the game saved before the disk was full is gone"
play || fail "the run after the disk was freed failed"
[ ! -s "$work/stderr" ] || fail "unexpected messages: $(cat "$work/stderr")"
[ "$(games)" = 2 ] || fail "saving did not work again once there was room"
echo "ok"
