#!/usr/bin/env bash
# A package from end to end: builds it, installs it with apt, starts the program the way its desktop
# entry says on a virtual display, checks the window against the entry, closes it, purges the package
# and checks that none of its files is left. The layout is Debian's (cpack, under /usr) or the deepin /
# UOS store's (packaging/store_package.sh, under /opt/apps/<id>/ with the store's info).
#   deb_roundtrip.sh <build dir> <scratch dir> [debian|store]
# Installing packages needs root: for anyone else the test is skipped (exit 77).
set -euo pipefail
build=$(realpath "$1") scratch=$2 layout=${3:-debian}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# The whole script runs on a virtual display of its own, which ends with it.
[ -n "${DEB_ROUNDTRIP_DISPLAY:-}" ] ||
  DEB_ROUNDTRIP_DISPLAY=1 exec /usr/bin/python3 "$root/tests/support/display.py" "$0" "$@"
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8
apt=(timeout 300 apt-get -o DPkg::Lock::Timeout=120 -y -qq)  # waits for another apt run to finish

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: installing a Debian package needs root; run the tests as root to include this one"
  exit 77
fi
# The package is named by the application id; "shuolan" is its name of old, which it replaces.
id=$(sed -n 's/^APP_ID:STRING=//p' "$build/CMakeCache.txt")
[ -n "$id" ] || { echo "FAIL: no APP_ID in $build/CMakeCache.txt"; exit 1; }
for pkg in "$id" shuolan; do
  if [ "$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)" = installed ]; then
    echo "SKIP: the package $pkg is installed already, and this test would replace and purge it"
    exit 77
  fi
done
case $layout in
  debian) apps=/usr/share/applications icons=/usr/share/icons program_path=/usr/bin/shuolan ;;
  store) apps=/opt/apps/$id/entries/applications icons=/opt/apps/$id/entries/icons
         program_path=/opt/apps/$id/files/bin/shuolan ;;
  *) echo "FAIL: layout $layout is neither debian nor store"; exit 1 ;;
esac

installed=0 app_pid="" tmp=""
cleanup() {
  local rc=$?
  set +e
  [ -n "$app_pid" ] && kill -KILL -- "-$app_pid" 2>/dev/null
  [ "$installed" = 1 ] && "${apt[@]}" remove --purge "$id" >/dev/null 2>&1
  [ -n "$tmp" ] && rm -rf "$tmp"
  exit $rc
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
running() {  # the process exists and has not ended (a zombie until reaped)
  local state
  state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) && [ -n "$state" ] && [ "$state" != Z ]
}

rm -rf "$scratch" && mkdir -p "$scratch" && chmod 755 "$scratch"
scratch=$(realpath "$scratch")
tmp=$(mktemp -d)

# -- package -------------------------------------------------------------------------------------
if [ "$layout" = debian ]; then
  timeout 600 cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; tail -n 20 "$scratch"/_CPack_Packages/*/DEB/PreinstallOutput.log 2>/dev/null
      fail "cpack -G DEB"; }
else
  strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
  timeout 600 "$root/packaging/store_package.sh" "$build" "$scratch" "${strip:-strip}" >"$scratch/store.log" 2>&1 ||
    { cat "$scratch/store.log"; fail "store_package.sh"; }
fi
debs=("$scratch/${id}"_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one ${id}_*.deb in $scratch, found: ${debs[*]}"
deb=${debs[0]}
[ "$(dpkg-deb -f "$deb" Package)" = "$id" ] || fail "the package is named $(dpkg-deb -f "$deb" Package), not $id"
# The store takes no package that runs scripts at installation (cpack's Debian one runs ldconfig).
if [ "$layout" = store ]; then
  dpkg-deb -e "$deb" "$scratch/control"
  scripts=$(ls "$scratch/control" | grep -vxE 'control|md5sums' || true)
  [ -z "$scripts" ] || fail "the package carries maintainer scripts: $scripts"
fi
depends=$(dpkg-deb -f "$deb" Depends)
echo "Package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
echo "Depends: $depends"
# The computed library dependencies (dpkg-shlibdeps ran) and the ones it cannot see.
for dep in libc6 libgtk-3-0 libwebkit2gtk-4.1-0 fonts-noto-cjk bubblewrap xdg-dbus-proxy xdg-utils libglib2.0-data; do
  grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep"
done

# -- install ---------------------------------------------------------------------------------------
installed=1
"${apt[@]}" install --no-install-recommends "$deb" >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; fail "apt-get install $deb"; }
dpkg -L "$id" >"$scratch/files.txt"
: >"$scratch/package-files.txt"; : >"$scratch/package-dirs.txt"
while IFS= read -r path; do
  if [ -d "$path" ] && [ ! -L "$path" ]; then echo "$path" >>"$scratch/package-dirs.txt"
  elif [ -e "$path" ] || [ -L "$path" ]; then echo "$path" >>"$scratch/package-files.txt"
  else fail "the package lists $path, which was not installed"
  fi
done <"$scratch/files.txt"
if [ "$layout" = store ]; then
  outside=$(grep -v "^/opt/apps/$id/" "$scratch/package-files.txt" || true)
  [ -z "$outside" ] || fail "the store's package installs files outside /opt/apps/$id/: $outside"
fi
desktop=$(grep -E "^$apps/[^/]+\.desktop$" "$scratch/package-files.txt") ||
  fail "the package has no desktop entry in $apps"
[ "$(wc -l <<<"$desktop")" -eq 1 ] || fail "the package has more than one desktop entry: $desktop"
key() { sed -n "s/^$1=//p" "$desktop"; }
title=$(key Name) wmclass=$(key StartupWMClass) program=$(key Exec)
# One id, in lowercase, for the package, the desktop entry, the icon and the window class.
[ "$(basename "$desktop" .desktop)" = "$id" ] || fail "the desktop entry $desktop is not named by the package's id $id"
[ "$wmclass" = "$id" ] || fail "StartupWMClass=$wmclass differs from the id $id"
[ "$(key Icon)" = "$id" ] || fail "Icon=$(key Icon) differs from the id $id"
[ -f "$icons/hicolor/32x32/apps/$id.png" ] || fail "no icon $icons/hicolor/32x32/apps/$id.png"
[ "$id" = "${id,,}" ] || fail "the id $id is not all lowercase"
version=$(dpkg-query -W -f='${Version}' "$id")
if [ "$layout" = debian ]; then
  grep -q "<release version=\"$version\"" "/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the AppStream file has no release for the package version $version"
  exe=$(command -v "$program") || fail "Exec=$program is not found on PATH"
else
  exe=$program
  /usr/bin/python3 - "/opt/apps/$id/info" "$id" "$version" "$(dpkg --print-architecture)" <<'PY' || fail "the store's info"
import json, sys
path, appid, version, arch = sys.argv[1:]
info = json.load(open(path, encoding="utf-8"))
problems = [f"{k} is {info.get(k)!r}, not {v!r}" for k, v in
            (("appid", appid), ("version", version), ("arch", [arch])) if info.get(k) != v]
if not info.get("name"):
    problems.append("no name")
granted = {k for k, v in info.get("permissions", {}).items() if v is True}
if granted != {"notification", "trayicon", "autostart"}:
    problems.append(f"permissions granted: {sorted(granted)}")
if problems:
    sys.exit("info: " + "; ".join(problems))
PY
fi
[ "$exe" = "$program_path" ] && [ -x "$exe" ] || fail "Exec=$program resolves to ${exe:-nothing}, not $program_path"

# -- run -------------------------------------------------------------------------------------------
mkdir -m 700 "$tmp/home" "$tmp/runtime"
# In a process group of its own (setsid), so the program and its helpers are stopped together; on a
# private session bus when there is one to start (dbus-run-session ends when the program does).
bus=()
command -v dbus-run-session >/dev/null && bus=(dbus-run-session --)
# Without GTK's accessibility bridge: this test reads no accessibility tree, and the bridge's first
# calls start the accessibility bus and its registry, which on a loaded machine held the program's
# main loop past the Alt+F4 below (seen once: both came up after the window was mapped).
HOME=$tmp/home XDG_RUNTIME_DIR=$tmp/runtime NO_AT_BRIDGE=1 setsid "${bus[@]}" "$program" >"$scratch/program.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 150); do  # up to 30 s
  for wid in $(xdotool search --onlyvisible --name . 2>/dev/null); do
    props=$(xprop -id "$wid" WM_WINDOW_ROLE _NET_WM_NAME WM_CLASS 2>/dev/null) || continue
    grep -qxF 'WM_WINDOW_ROLE(STRING) = "TfrmRoot1"' <<<"$props" || continue
    grep -qxF "_NET_WM_NAME(UTF8_STRING) = \"$title\"" <<<"$props" || continue
    window=$wid
    break 2
  done
  running "$app_pid" || { cat "$scratch/program.log"; fail "the program ended before showing its window"; }
  sleep 0.2
done
[ -n "$window" ] || { cat "$scratch/program.log"; fail "no window with role TfrmRoot1 and title \"$title\" appeared within 30 s"; }
echo "Window $window: role TfrmRoot1, title \"$title\""
grep -qxF "WM_CLASS(STRING) = \"$id\", \"$id\"" <<<"$props" ||
  fail "the window's WM_CLASS does not match StartupWMClass=$id: $(grep WM_CLASS <<<"$props")"

# Alt+F4 asks the window manager to close the launcher, which ends the program. The key goes to the
# window manager's active window: it must be the launcher first.
xdotool windowactivate --sync "$window"
for _ in $(seq 50); do [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] && break; sleep 0.1; done
[ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ] || fail "the launcher did not become the active window"
xdotool key --clearmodifiers alt+F4
for _ in $(seq 100); do running "$app_pid" || break; sleep 0.2; done
if running "$app_pid"; then
  cat "$scratch/program.log"
  xwininfo -id "$window" 2>&1 | grep -E "Map State|error" || true
  fail "the program did not end within 20 s of Alt+F4 on its window"
fi
kill -KILL -- "-$app_pid" 2>/dev/null || true  # helpers the session bus started
app_pid=""

# -- purge -----------------------------------------------------------------------------------------
"${apt[@]}" remove --purge "$id" >"$scratch/remove.log" 2>&1 ||
  { cat "$scratch/remove.log"; fail "apt-get remove --purge $id"; }
installed=0
[ "$(dpkg-query -W -f='${db:Status-Status}' "$id" 2>/dev/null || true)" != installed ] || fail "$id is still installed"
[ ! -e "$program_path" ] || fail "$program_path is still there"
[ "$layout" = debian ] || [ ! -e "/opt/apps/$id" ] || fail "/opt/apps/$id is still there"
left=0
while IFS= read -r path; do
  if [ -e "$path" ] || [ -L "$path" ]; then echo "left behind: $path"; left=$((left + 1)); fi
done <"$scratch/package-files.txt"
# Directories may stay only when something else still uses them.
while IFS= read -r dir; do
  [ -d "$dir" ] || continue
  [ -n "$(ls -A "$dir")" ] || dpkg-query -S "$dir" >/dev/null 2>&1 || { echo "left behind: $dir/"; left=$((left + 1)); }
done <"$scratch/package-dirs.txt"
[ $left -eq 0 ] || fail "$left path(s) of the package remain after the purge"
echo "ok ($layout layout): installed $(wc -l <"$scratch/package-files.txt") files, ran, closed, purged without leftovers"
