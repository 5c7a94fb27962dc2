#!/usr/bin/env bash
# The deepin / UOS store's package: the build installed under /opt/apps/<id>/files, its desktop entry
# and icons moved to /opt/apps/<id>/entries, the store's info beside them, the library dependencies
# from dpkg-shlibdeps; no maintainer scripts (the store refuses packages that run any).
#   store_package.sh <build dir> <output dir> [strip program]
# Writes <output dir>/<id>_<version>_<arch>.deb and prints its path.
set -euo pipefail
build=$(realpath "$1") out=$(realpath "$2") strip=${3:-strip}
store=$build/packaging/store
field() { sed -n "s/^$1: //p" "$store/control"; }
id=$(field Package) version=$(field Version) arch=$(field Architecture)

stage=$(mktemp -d) log=$(mktemp)
trap 'rm -rf "$stage" "$log"' EXIT
chmod 755 "$stage"  # the package's root directory
root=$stage/opt/apps/$id
DESTDIR=$stage cmake --install "$build" --prefix "/opt/apps/$id/files" >"$log" 2>&1 || { cat "$log"; exit 1; }

# entries/: what the store links into the desktop, named by the id; its entry starts files/bin/shuolan.
mkdir -p "$root/entries/applications"
install -m 644 "$store/$id.desktop" "$root/entries/applications/$id.desktop"
mv "$root/files/share/icons" "$root/entries/icons"
# The entry for /usr and the AppStream data (which nothing reads under /opt) stay out.
rm -r "$root/files/share/applications" "$root/files/share/metainfo"
install -m 644 "$store/info" "$root/info"
find "$root/files" -type f \( -path '*/bin/*' -o -name '*.so' \) -exec "$strip" --strip-unneeded {} +

# Dependencies of the program and its module, as the Debian package computes them.
mkdir -p "$stage/shlibs/debian" "$stage/DEBIAN"
echo "Source: $id" >"$stage/shlibs/debian/control"
shlibs=$(cd "$stage/shlibs" && DEB_HOST_ARCH=$arch dpkg-shlibdeps -O -e"$root/files/bin/shuolan" \
           -e"$(find "$root/files" -name '*.so' | head -n1)" 2>"$log" | sed -n 's/^shlibs:Depends=//p') || { cat "$log"; exit 1; }
rm -r "$stage/shlibs"
[ -n "$shlibs" ] || { echo "dpkg-shlibdeps found no library dependencies" >&2; exit 1; }
sed "s/%SHLIBS%/$shlibs/" "$store/control" >"$stage/DEBIAN/control"
echo "Installed-Size: $(du -sk --apparent-size "$stage/opt" | cut -f1)" >>"$stage/DEBIAN/control"
(cd "$stage" && find opt -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod -R u=rwX,go=rX "$stage/opt" "$stage/DEBIAN"

deb=$out/${id}_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >/dev/null
echo "$deb"
