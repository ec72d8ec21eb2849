#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs the Debian package into a scratch root with dpkg, as a user's machine would get it,
# and checks it there: every file in its place and listed by dpkg, `gorbel --version` found on
# the PATH, and a headless game played from an empty folder with the installed game files. Then
# purges it and checks that nothing of it is left.
#   deb_install.sh PACKAGE.deb VERSION SOURCE_DIR WORK_DIR
set -eu
deb=$1
version=$2
source_dir=$3
work=$4
root=$work/root

fail() {
  echo "FAIL: $*"
  exit 1
}

rm -rf "$work"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$work/run"
: >"$root/var/lib/dpkg/status"
# The scratch root has none of the libraries the package depends on (this machine has them) and
# no dpkg of its own to chroot into.
dpkg_root() {
  dpkg --root="$root" --log="$work/dpkg.log" --force-depends --force-script-chrootless \
    $( [ "$(id -u)" -eq 0 ] || echo --force-not-root ) "$@"
}
snapshot() {
  (cd "$root" && find . -path ./var/lib/dpkg -prune -o -print | LC_ALL=C sort)
}
snapshot >"$work/before.txt"

dpkg_root --install "$deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "dpkg --install"; }
status=$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status} ${Version}' gorbel-qex)
[ "$status" = "install ok installed $version" ] || fail "dpkg says: $status"

# Every file of the package is on the disk, and dpkg owns every file the package put there.
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./\(.*[^/]\)$|/\1|p' | LC_ALL=C sort >"$work/contents.txt"
dpkg-query --admindir="$root/var/lib/dpkg" -L gorbel-qex | LC_ALL=C sort >"$work/owned.txt"
while read -r f; do
  [ -e "$root$f" ] || fail "$f is in the package but not installed"
  grep -Fqx "$f" "$work/owned.txt" || fail "dpkg does not list $f"
done <"$work/contents.txt"
for f in GORBEL1.SCR GORBEL2.SCR GORBEL3.SCR IMAGES.DAT; do
  cmp -s "$source_dir/data/$f" "$root/usr/share/gorbel-qex/$f" || fail "/usr/share/gorbel-qex/$f differs from data/$f"
done
zcat "$root/usr/share/man/man6/gorbel.6.gz" | grep -q "^\.TH GORBEL 6 .*\"Gorbel QEX $version\"" ||
  fail "the installed manual page does not name version $version"

# As a user starts it: by name, from a folder without game files.
PATH=$root/usr/games:$PATH
export PATH
[ "$(command -v gorbel)" = "$root/usr/games/gorbel" ] || fail "gorbel is not the installed program"
[ "$(cd "$work/run" && gorbel --version)" = "gorbel $version" ] || fail "gorbel --version: $(gorbel --version)"

# A whole game: the title, a game at the default settings with shots and an early end, the score
# screen, a second game and Ctrl-C in it.
cat >"$work/game.txt" <<'END'
1000 key space
2500 key i
4000 key space
5000 key t
8000 screenshot score.png
8500 key space
9500 key ctrl-c
10000 end
END
code=0
(cd "$work/run" && gorbel --headless --script "$work/game.txt" --trace "$work/game.jsonl" \
  >"$work/game.out" 2>&1) || code=$?
[ "$code" -eq 0 ] || { cat "$work/game.out"; fail "the game ended with status $code"; }
! grep -q '"ev":"error"' "$work/game.jsonl" || fail "$(grep '"ev":"error"' "$work/game.jsonl")"
for ev in '"ev":"screen","name":"title"' '"ev":"screen","name":"play"' '"ev":"fire"' \
          '"ev":"end","reason":"key"' '"ev":"screen","name":"score"' '"ev":"quit"' \
          '"ev":"exit","status":0'; do
  grep -q "$ev" "$work/game.jsonl" || fail "the game's trace has no $ev"
done
[ -s "$work/run/score.png" ] || fail "no screenshot of the score screen"

dpkg_root --purge gorbel-qex >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "dpkg --purge"; }
snapshot >"$work/after.txt"
diff "$work/before.txt" "$work/after.txt" >"$work/left.txt" || { cat "$work/left.txt"; fail "the purge left this behind"; }
! ls "$root/var/lib/dpkg/info" | grep -q '^gorbel-qex\.' || fail "dpkg still keeps files of gorbel-qex"
[ -z "$(dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}' gorbel-qex 2>/dev/null)" ] ||
  fail "dpkg still knows gorbel-qex"
echo "ok: $(basename "$deb") installed into $root, played and purged"
