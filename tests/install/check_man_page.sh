#!/bin/sh
# The manual page formats without a groff warning, names the program's version, and documents
# exactly the options that the program's --help lists.
#   check_man_page.sh GORBEL gorbel.6
set -eu
gorbel=$1
page=$2
if ! command -v groff >/dev/null 2>&1; then
  echo "SKIP: groff not found (Debian package groff-base)"
  exit 77
fi
warnings=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  echo "FAIL: $page has groff warnings"
  exit 1
fi

version=$("$gorbel" --version | sed -n 's/^gorbel //p')
grep -q "^\.TH GORBEL 6 .*\"Gorbel QEX $version\"" "$page" ||
  { echo "FAIL: the .TH line of $page does not name version $version"; exit 1; }

# Long options as --name, from the help text and from the page (where a dash is written \-).
help_options=$("$gorbel" --help | grep -Eo -- '--[a-z][a-z-]*' | sort -u)
page_options=$(sed 's/\\-/-/g' "$page" | grep -Eo -- '--[a-z][a-z-]*' | sort -u)
missing=$(printf '%s\n' "$help_options" | while read -r o; do
  printf '%s\n' "$page_options" | grep -Fqx -- "$o" || echo "$o"; done)
extra=$(printf '%s\n' "$page_options" | while read -r o; do
  printf '%s\n' "$help_options" | grep -Fqx -- "$o" || echo "$o"; done)
if [ -n "$missing" ] || [ -n "$extra" ]; then
  [ -n "$missing" ] && echo "options of --help missing from $page:" $missing
  [ -n "$extra" ] && echo "options in $page that --help does not list:" $extra
  echo "FAIL: $page and --help disagree"
  exit 1
fi
echo "ok: $page documents" $(printf '%s\n' "$help_options" | wc -l) "options"
