#!/bin/sh
# Every catalog of po/LINGUAS is whole: msgfmt --check (placeholders as the English has them,
# a sound header) and --statistics finds every text translated, none fuzzy, and it has every
# text of the template (msgcmp), none it lacks.
#   check_catalogs.sh PO_DIR
set -eu
po=$1
pot=$po/gorbel-qex.pot
status=0
for lang in $(grep -v '^#' "$po/LINGUAS"); do
  if ! stats=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$po/$lang.po" 2>&1); then
    echo "$stats"
    echo "FAIL: $lang.po does not pass msgfmt --check"
    status=1
    continue
  fi
  echo "$lang: $stats"
  case $stats in
    *fuzzy* | *untranslated*)
      echo "FAIL: $lang.po is not wholly translated"
      status=1 ;;
  esac
  if ! LC_ALL=C msgcmp "$po/$lang.po" "$pot" 2>&1; then
    echo "FAIL: $lang.po lacks texts of the template (msgmerge --update po/$lang.po $pot)"
    status=1
  fi
  if LC_ALL=C msgattrib --only-obsolete "$po/$lang.po" | grep -q '^#~ msgid'; then
    echo "FAIL: $lang.po keeps texts the template no longer has"
    status=1
  fi
done
exit $status
