# SPDX-License-Identifier: GPL-2.0-or-later
# Shared by ./release and the scripts of tools/release. Sourced, not run.

# project_version CMAKELISTS: the version of the top-level project(), the one place it is kept.
project_version() {
  local v
  v=$(sed -n 's/^project(gorbel_qex VERSION \([0-9][0-9.]*\)[ )].*/\1/p' "$1")
  [ -n "$v" ] || { echo "error: no project(gorbel_qex VERSION ...) in $1" >&2; return 1; }
  echo "$v"
}

# source_date_epoch SOURCE_DIR: the time every file of a release is dated with, so that the same
# sources make the same packages: $SOURCE_DATE_EPOCH, else the last commit's time, else (in an
# unpacked tarball, whose files git archive dated with it) the time of CMakeLists.txt.
source_date_epoch() {
  if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
  elif [ -e "$1/.git" ]; then
    git -C "$1" log -1 --format=%ct
  else
    stat -c %Y "$1/CMakeLists.txt"
  fi
}

# release_alone ROOT OUT COMMAND...: runs COMMAND holding a lock on the source tree ROOT (whose
# build trees a release uses) and one on the output folder OUT, so that two releases never build
# in the same trees nor write the same files at once. When another release holds either, says
# which and returns 75. The locks are flock()s kept by flock processes of their own, which no
# program of the release inherits, and they go with those processes however the release ends.
release_alone() {
  local root=$1 out=$2
  shift 2
  local holders=(flock --nonblock --close --conflict-exit-code 75 "$root")
  [ "$out" = "$root" ] ||
    holders+=(flock --nonblock --close --conflict-exit-code 76 "$out")
  local status=0
  "${holders[@]}" "$@" || status=$?
  case $status in
    75) echo "release: another release is running in $root (it builds in its build trees)" >&2 ;;
    76) echo "release: another release is running in $out (it writes its files there)" >&2 ;;
  esac
  [ "$status" -ne 76 ] || status=75
  return "$status"
}
