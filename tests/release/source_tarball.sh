#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The source tarball, made as ./release makes it but of the working tree's tracked files as they
# are now (committed or not): it unpacks into one folder, holds exactly the tracked files, and
# every file of the source tree that BUILD_DIR's build read (sources, headers, CMake files, from
# the build's own dependency lists) is one of them. The unpacked tree stays in WORK_DIR/unpacked
# for release.deb, which builds the Debian package from it as ./release does: so the tarball is
# configured and built once, with its tests off. Its tests are not run a second time: they are
# this tree's, which the suite runs, and the tree the tarball holds is this one, file for file.
#   source_tarball.sh SOURCE_DIR VERSION WORK_DIR BUILD_DIR
set -eu
source_dir=$(cd "$1" && pwd -P)
version=$2
work=$3
build_dir=$(cd "$4" && pwd -P)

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
commit=${commit:-HEAD}
tarball=$("$source_dir/tools/release/make_tarball.sh" "$source_dir" "$work" "$commit")
[ "$(basename "$tarball")" = "gorbel-qex-$version.tar.gz" ] || fail "the tarball is $tarball"
tar -xzf "$tarball" -C "$work/unpacked"
[ "$(ls "$work/unpacked")" = "gorbel-qex-$version" ] || fail "the tarball does not unpack into gorbel-qex-$version/"
tree=$work/unpacked/gorbel-qex-$version
for f in LICENSE CHANGELOG.md README.md dist/debian/copyright; do
  [ -f "$tree/$f" ] || fail "the tarball has no $f"
done

# Exactly the tracked files, no more and no fewer.
git -C "$source_dir" ls-tree -r --name-only "$commit" | LC_ALL=C sort >"$work/tracked.txt"
tar -tzf "$tarball" | sed -n "s|^gorbel-qex-$version/||p" | grep -v '/$' | grep -v '^$' |
  LC_ALL=C sort >"$work/packed.txt"
LC_ALL=C comm -3 "$work/tracked.txt" "$work/packed.txt" >"$work/differ.txt"
[ ! -s "$work/differ.txt" ] || {
  echo "tracked only (left column) or packed only (right column):"
  cat "$work/differ.txt"
  fail "the tarball does not hold exactly the tracked files"
}

# What the build read of the source tree: the compiler's dependency files of every object and
# CMake's list of the files its configuration read. A file there that is not tracked (a new
# source not yet added to git, a header left in the tree) builds here and not from the tarball.
if [ -f "$build_dir/build.ninja" ]; then
  ninja -C "$build_dir" -t deps | sed -n 's/^ *\(\/.*\)$/\1/p' >"$work/read.txt" || true
else
  find "$build_dir" -name '*.o.d' -exec cat {} + | tr ' \\' '\n\n' | grep '^/' >"$work/read.txt" || true
fi
[ -s "$work/read.txt" ] || fail "no dependency lists of the compiler in $build_dir: is it built?"
if [ -f "$build_dir/CMakeFiles/Makefile.cmake" ]; then
  sed -n 's/^ *"\(\/[^"]*\)"$/\1/p' "$build_dir/CMakeFiles/Makefile.cmake" >>"$work/read.txt"
fi
LC_ALL=C sort -u "$work/read.txt" | xargs realpath -m -- | LC_ALL=C sort -u |
  while read -r f; do
    # A file named by an old object's list that is gone from the tree was not read by this build.
    [ -e "$f" ] || continue
    case $f in
      "$build_dir"/*) ;;
      "$source_dir"/*) echo "${f#"$source_dir"/}" ;;
    esac
  done >"$work/used.txt"
[ -s "$work/used.txt" ] || fail "the build in $build_dir read no file of $source_dir"
LC_ALL=C comm -23 "$work/used.txt" "$work/tracked.txt" >"$work/untracked.txt"
[ ! -s "$work/untracked.txt" ] || {
  cat "$work/untracked.txt"
  fail "the build reads these files of the source tree, which are not tracked (git add them)"
}
echo "ok: $(basename "$tarball") holds the $(wc -l <"$work/tracked.txt") tracked files, among" \
     "them the $(wc -l <"$work/used.txt") of the source tree the build reads; unpacked in $tree"
