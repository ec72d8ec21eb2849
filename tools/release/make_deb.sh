#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Makes the Debian package OUT_DIR/gorbel-qex_VERSION_ARCH.deb from the sources: configures
# BUILD_DIR as a Debian build (dpkg-buildflags, hardening on, /usr/games, no tests or benchmarks),
# builds what is installed, installs it into BUILD_DIR/deb/debian/gorbel-qex and packs that with
# dpkg-deb.
# Prints the package's path. JOBS sets the build's parallel jobs (all processors).
#   make_deb.sh SOURCE_DIR BUILD_DIR OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
[ $# -eq 3 ] || { sed -n '3,8s/^# \{0,1\}//p' "$0" >&2; exit 2; }
src=$(realpath "$1")
build=$(realpath -m "$2")
out=$(realpath -m "$3")

version=$(project_version "$src/CMakeLists.txt")
arch=$(dpkg --print-architecture)
package=gorbel-qex
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(source_date_epoch "$src")}

# A build folder configured from another source tree (an older layout of the tests) is started
# afresh: CMake refuses to reuse it.
if [ -f "$build/CMakeCache.txt" ] &&
  ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$(realpath "$src")" "$build/CMakeCache.txt"; then
  rm -rf "$build"
fi

# The compiler and linker flags of a Debian package build, with every hardening feature.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cppflags=$(cd "$src" && dpkg-buildflags --get CPPFLAGS)
cflags=$(cd "$src" && dpkg-buildflags --get CFLAGS)
cxxflags=$(cd "$src" && dpkg-buildflags --get CXXFLAGS)
ldflags=$(cd "$src" && dpkg-buildflags --get LDFLAGS)
log=$(cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_BINDIR=games -DGORBEL_TESTS=OFF -DGORBEL_BENCH=OFF \
  "-DCMAKE_C_FLAGS=$cflags $cppflags" "-DCMAKE_CXX_FLAGS=$cxxflags $cppflags" \
  "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" 2>&1) || { echo "$log" >&2; exit 1; }
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target gorbel gorbel_icons >&2

# Laid out as in a Debian source package, which dpkg-shlibdeps expects (it does not read the
# empty debian/control).
work=$build/deb
root=$work/debian/$package
rm -rf "$work"
mkdir -p "$root/DEBIAN"
: >"$work/debian/control"
DESTDIR=$root cmake --install "$build" >/dev/null
doc=$root/usr/share/doc/$package
strip --remove-section=.comment --remove-section=.note "$root/usr/games/gorbel"
# Manual pages and documents compressed, as Debian's policy asks.
gzip -9n "$root/usr/share/man/man6/gorbel.6" "$doc"/*
install -m 0644 "$src/dist/debian/copyright" "$doc/copyright"
maintainer=$(sed -n 's/^Maintainer: //p' "$src/dist/debian/control")
awk -v package="$package" -v maintainer="$maintainer" \
  -v when="$(LC_ALL=C date -R -u -d "@$SOURCE_DATE_EPOCH")" \
  -f "$here/debian_changelog.awk" "$src/CHANGELOG.md" | gzip -9n >"$doc/changelog.gz"

# The dependencies, from the shared libraries the program uses.
depends=$(cd "$work" && dpkg-shlibdeps -O "debian/$package/usr/games/gorbel" |
  sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "error: dpkg-shlibdeps found no dependencies" >&2; exit 1; }

find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/games/gorbel"
(cd "$root" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$root/DEBIAN/md5sums"
installed_size=$(du -sk --apparent-size --exclude=DEBIAN "$root" | cut -f1)
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s/@INSTALLED_SIZE@/$installed_size/" \
  -e "s/@DEPENDS@/$depends/" "$src/dist/debian/control" >"$root/DEBIAN/control"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
find "$root" -exec touch --no-dereference -d "@$SOURCE_DATE_EPOCH" {} +

mkdir -p "$out"
deb=$out/${package}_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
