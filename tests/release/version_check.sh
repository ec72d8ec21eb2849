#!/bin/sh
# SPDX-License-Identifier: GPL-2.0-or-later
# The newest entry of CHANGELOG.md and the newest release of the AppStream metainfo are the
# version of project(), with the same date.
#   version_check.sh SOURCE_DIR VERSION
set -eu
source_dir=$1
version=$2
fail() {
  echo "FAIL: $*"
  exit 1
}
heading=$(grep -m1 '^## \[' "$source_dir/CHANGELOG.md") || fail "CHANGELOG.md has no release"
echo "$heading" | grep -Eq "^## \[$version\] - [0-9]{4}-[0-9]{2}-[0-9]{2}\$" ||
  fail "the newest entry of CHANGELOG.md is \"$heading\", not version $version with its date"
date=${heading##* - }
release=$(grep -m1 '<release ' "$source_dir"/dist/*.metainfo.xml) || fail "the metainfo has no release"
echo "$release" | grep -q "<release version=\"$version\" date=\"$date\">" ||
  fail "the newest release of the metainfo is $release, not version $version of $date"
echo "ok: CHANGELOG.md and the metainfo name $version of $date first"
