#!/usr/bin/env bash
# Installs into a DESTDIR with prefix /usr and checks the tree: exactly the expected files, the icons
# are the brand pictures in the directory of their real size, and the desktop entry, icons and
# AppStream file agree on the application id, the program and the version.
#   install_layout.sh <build dir> <scratch dir> <app id> <version> <icon> <large icon>
set -u
build=$1 dest=$2 id=$3 version=$4 icon=$5 icon_large=$6
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

png_size() {  # prints "W H" from the IHDR chunk
  local b
  read -r -a b < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3])) $(((b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7]))"
}

rm -rf "$dest" && mkdir -p "$dest"
if ! DESTDIR="$dest" cmake --install "$build" --prefix /usr >"$dest.log" 2>&1; then
  cat "$dest.log"; echo "FAIL: cmake --install"; exit 1
fi
cd "$dest" || exit 1

read -r lw _ < <(png_size "$icon_large")
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:PATH=//p' "$build/CMakeCache.txt")
expected=$(sort <<EOF2
usr/bin/shuolan
usr/${libdir:-lib}/shuolan/libshuolan-web.so
usr/${libdir:-lib}/shuolan/web-extensions/libshuolan-dialog-origins.so
usr/share/applications/$id.desktop
usr/share/doc/$id/copyright
usr/share/icons/hicolor/32x32/apps/$id.png
usr/share/icons/hicolor/${lw}x${lw}/apps/$id.png
usr/share/metainfo/$id.metainfo.xml
EOF2
)
actual=$(find . -type f -o -type l | sed 's|^\./||' | sort)
if [ "$actual" != "$expected" ]; then
  fail "installed files differ from the expected list (< expected, > installed):"
  diff <(echo "$expected") <(echo "$actual") | grep '^[<>]'
fi

[ -x usr/bin/shuolan ] || fail "usr/bin/shuolan is not executable"
for f in usr/share/icons/hicolor/*/apps/*.png; do
  [ -f "$f" ] || continue
  dir=$(basename "$(dirname "$(dirname "$f")")")
  read -r w h < <(png_size "$f")
  [ "${w}x${h}" = "$dir" ] || fail "$f is $w x $h, not $dir"
done
cmp -s "$icon" "usr/share/icons/hicolor/32x32/apps/$id.png" || fail "the 32 px icon is not $icon"
cmp -s "$icon_large" "usr/share/icons/hicolor/${lw}x${lw}/apps/$id.png" || fail "the large icon is not $icon_large"

desktop=usr/share/applications/$id.desktop metainfo=usr/share/metainfo/$id.metainfo.xml
key() { sed -n "s/^$1=//p" "$desktop"; }
[ -x "usr/bin/$(key Exec)" ] || fail "Exec=$(key Exec) is not the installed program"
[ "$(key Icon)" = "$id" ] || fail "Icon=$(key Icon), expected $id"
[ "$(key StartupWMClass)" = "$id" ] || fail "StartupWMClass=$(key StartupWMClass), expected $id"
[ "$(key X-AppVersion)" = "$version" ] || fail "X-AppVersion=$(key X-AppVersion), expected $version"
grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the AppStream launchable is not $id.desktop"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the AppStream release is not $version"
name=$(key Name) && name=${name//&/&amp;} && name=${name//</&lt;} && name=${name//>/&gt;}
grep -qF "<name>$name</name>" "$metainfo" || fail "the AppStream name differs from the desktop entry's Name=$name"

[ $fails -eq 0 ] && echo "ok: $(wc -l <<<"$actual") files installed where they belong"
exit $((fails > 0))
