#!/bin/sh
# Installs the build into a fresh prefix and checks it as a user meets it: every file in its
# place, the desktop entry, metainfo and icons agreeing on one name, and the installed program,
# started from a folder without game files (directly and through a symbolic link), finding its
# files beside itself, showing the title and ending normally without writing anything.
#   install_tree.sh SOURCE_DIR BUILD_DIR WORK_DIR
set -eu
source_dir=$1
build_dir=$2
work=$3
prefix=$work/prefix

fail() {
  echo "FAIL: $*"
  exit 1
}

rm -rf "$work"
mkdir -p "$work/run" "$work/links"
cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log"; fail "cmake --install failed"; }

[ -x "$prefix/bin/gorbel" ] || fail "bin/gorbel not installed"
for f in GORBEL1.SCR GORBEL2.SCR GORBEL3.SCR IMAGES.DAT; do
  cmp -s "$source_dir/data/$f" "$prefix/share/gorbel-qex/$f" ||
    fail "share/gorbel-qex/$f is missing or differs from data/$f"
done
[ -f "$prefix/share/man/man6/gorbel.6" ] || fail "share/man/man6/gorbel.6 not installed"
for lang in $(grep -v '^#' "$source_dir/po/LINGUAS"); do
  cmp -s "$build_dir/locale/$lang/LC_MESSAGES/gorbel-qex.mo" \
    "$prefix/share/locale/$lang/LC_MESSAGES/gorbel-qex.mo" ||
    fail "share/locale/$lang/LC_MESSAGES/gorbel-qex.mo is missing or differs from the build's"
done

set -- "$prefix"/share/applications/*.desktop
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one desktop entry in share/applications"
desktop=$1
id=$(basename "$desktop" .desktop)
[ -f "$prefix/share/metainfo/$id.metainfo.xml" ] || fail "no share/metainfo/$id.metainfo.xml"
grep -q "<id>$id</id>" "$prefix/share/metainfo/$id.metainfo.xml" || fail "metainfo id is not $id"
grep -qx "Icon=$id" "$desktop" || fail "$id.desktop does not name the icon $id"
# Every language's name, summary and keywords, from its catalog.
for lang in $(grep -v '^#' "$source_dir/po/LINGUAS"); do
  for key in GenericName Comment Keywords; do
    grep -q "^$key\[$lang\]=." "$desktop" || fail "$id.desktop has no $key[$lang]"
  done
  grep -q "<summary xml:lang=\"$lang\">" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo has no summary in $lang"
done
program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$program" ] || fail "Exec=$program is not an installed program"
version=$("$prefix/bin/gorbel" --version | sed -n 's/^gorbel //p')
grep -q "<release version=\"$version\"" "$prefix/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo has no release $version"

# PNG width and height: big-endian 32-bit numbers at bytes 16 and 20.
png_size() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
for n in 16 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${n}x${n}/apps/$id.png
  [ -f "$png" ] || fail "no ${n}x${n} icon"
  [ "$(png_size "$png")" = "${n}x${n}" ] || fail "the ${n}x${n} icon is $(png_size "$png")"
done
svg=$prefix/share/icons/hicolor/scalable/apps/$id.svg
grep -q '<svg ' "$svg" 2>/dev/null || fail "no scalable icon"

if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate-tree --no-net --strict "$prefix" || fail "appstreamcli validate-tree"
else
  echo "note: appstreamcli not found (Debian package appstream): installed tree not validated"
fi

# Runs the installed program ($1) headless from the empty folder run/.
run_title() {
  name=$2
  printf '800 screenshot %s\n900 end\n' "$work/$name.png" >"$work/$name.script"
  status=0
  (cd "$work/run" && "$1" --headless --script "$work/$name.script" \
    --trace "$work/$name.jsonl" >"$work/$name.out" 2>&1) || status=$?
  [ "$status" -eq 0 ] || { cat "$work/$name.out"; fail "$name: status $status"; }
  [ ! -s "$work/$name.out" ] || { cat "$work/$name.out"; fail "$name: unexpected output"; }
  grep -q '"ev":"screen","name":"title"' "$work/$name.jsonl" || fail "$name: no title screen"
  ! grep -q '"ev":"error"' "$work/$name.jsonl" || fail "$name: $(grep '"ev":"error"' "$work/$name.jsonl")"
  tail -n 1 "$work/$name.jsonl" | grep -q '"ev":"exit","status":0' || fail "$name: no normal exit"
  [ -s "$work/$name.png" ] || fail "$name: no screenshot"
  [ -z "$(ls -A "$work/run")" ] || fail "$name: the program wrote into its folder: $(ls -A "$work/run")"
}

run_title "$prefix/bin/gorbel" direct
ln -s "$prefix/bin/gorbel" "$work/links/gorbel"
run_title "$work/links/gorbel" symlink
cmp -s "$work/direct.png" "$work/symlink.png" || fail "the two runs show different titles"
echo "ok: installed into $prefix and started from $work/run"
