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
