#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The source tarball, made as ./release makes it but of the working tree's tracked files as they
# are now (committed or not), unpacks into one folder, builds there as a user builds it, and
# passes its own test suite, less the browser and window tests and these release tests (the
# tree this runs from runs them).
#   source_tarball.sh SOURCE_DIR VERSION WORK_DIR JOBS
set -eu
source_dir=$1
version=$2
work=$3
jobs=$4

fail() {
  echo "FAIL: $*"
  exit 1
}

if [ ! -e "$source_dir/.git" ] || ! command -v git >/dev/null 2>&1; then
  echo "SKIP: $source_dir is not a git checkout"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work/unpacked"
# A commit of the tracked files as they are, made without touching the branch or the index.
commit=$(git -C "$source_dir" stash create)
tarball=$("$source_dir/tools/release/make_tarball.sh" "$source_dir" "$work" "${commit:-HEAD}")
[ "$(basename "$tarball")" = "gorbel-qex-$version.tar.gz" ] || fail "the tarball is $tarball"
tar -xzf "$tarball" -C "$work/unpacked"
[ "$(ls "$work/unpacked")" = "gorbel-qex-$version" ] || fail "the tarball does not unpack into gorbel-qex-$version/"
tree=$work/unpacked/gorbel-qex-$version
for f in LICENSE CHANGELOG.md README.md dist/debian/copyright; do
  [ -f "$tree/$f" ] || fail "the tarball has no $f"
done

cmake -S "$tree" -B "$tree/build" -DGORBEL_BENCH=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log"; fail "configuring the unpacked tree"; }
# At a lower priority, to leave the processors first to the timed tests running beside it.
nice -n 10 cmake --build "$tree/build" -j "$jobs" >"$work/build.log" 2>&1 ||
  { tail -n 50 "$work/build.log"; fail "building the unpacked tree"; }
(cd "$tree/build" && ctest -j "$jobs" --output-on-failure -E '^(web\.|sdl_window\.|release\.)' \
  </dev/null >"$work/ctest.log" 2>&1) || { cat "$work/ctest.log"; fail "the unpacked tree's tests"; }
grep 'tests passed' "$work/ctest.log" || true
echo "ok: $(basename "$tarball") builds and passes its tests in $tree"
