#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the source tarball OUT_DIR/gorbel-qex-VERSION.tar.gz of a commit (HEAD when not given)
# with git archive: every tracked file under the folder gorbel-qex-VERSION/, dated with the
# commit. Prints the tarball's path.
#   make_tarball.sh SOURCE_DIR OUT_DIR [COMMIT]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
[ $# -eq 2 ] || [ $# -eq 3 ] || { sed -n '3,6s/^# \{0,1\}//p' "$0" >&2; exit 2; }
src=$1
out=$(realpath -m "$2")
commit=${3:-HEAD}

version=$(project_version <(git -C "$src" show "$commit:CMakeLists.txt"))
mkdir -p "$out"
tarball=$out/gorbel-qex-$version.tar.gz
git -C "$src" archive --format=tar --prefix="gorbel-qex-$version/" "$commit" | gzip -9n >"$tarball.tmp"
mv "$tarball.tmp" "$tarball"
echo "$tarball"
