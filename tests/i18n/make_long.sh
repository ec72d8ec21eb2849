#!/bin/sh
# Makes the pseudo-language en@long from the template: every text in English, 40 % longer and
# with accented vowels (long_text.awk), compiled into OUT.mo.
#   make_long.sh TEMPLATE.pot OUT.mo
set -eu
pot=$1
out=$2
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The template's header has no charset nor plural rule yet.
sed -e 's/charset=CHARSET/charset=UTF-8/' \
    -e 's/^"Language: \\n"/"Language: en@long\\n"\n"Plural-Forms: nplurals=2; plural=(n != 1);\\n"/' \
    "$pot" > "$work/in.pot"
LC_ALL=C.UTF-8 msgen -o "$work/en.po" "$work/in.pot"
LC_ALL=C.UTF-8 msgfilter --keep-header -i "$work/en.po" -o "$work/long.po" awk -f "$here/long_text.awk"
mkdir -p "$(dirname "$out")"
msgfmt --check-format -o "$out" "$work/long.po"
