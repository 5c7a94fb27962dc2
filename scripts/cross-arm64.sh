#!/usr/bin/env bash
# Cross-builds the program for arm64 from Debian 12's multiarch packages and writes both of its
# packages (Debian's and the deepin / UOS store's), then checks their binaries with readelf. The
# build runs in a Debian 12 chroot of its own, so the arm64 development packages never meet this
# machine's (they could not all be installed beside the amd64 ones).
#   scripts/cross-arm64.sh [chroot folder] [output folder]   (SHUOLAN_JOBS: parallel compilers, 6)
# As root: debootstrap and chroot. The first run fetches about 400 MB (the chroot takes 2 GB); later runs reuse it.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
chroot=$(realpath -m "${1:-/var/tmp/shuolan-arm64}") out=$(realpath -m "${2:-$src/build-arm64}")
[ "$(id -u)" -eq 0 ] || { echo "run as root: it makes and enters a chroot" >&2; exit 1; }
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8

command -v debootstrap >/dev/null || apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
if [ ! -x "$chroot/usr/bin/apt-get" ]; then
  debootstrap --variant=minbase bookworm "$chroot" http://deb.debian.org/debian
  cp /etc/apt/sources.list.d/*.sources "$chroot/etc/apt/sources.list.d/" 2>/dev/null || true
fi
cp /etc/resolv.conf "$chroot/etc/resolv.conf"
mountpoint -q "$chroot/proc" || { mount -t proc proc "$chroot/proc"; trap 'umount "$chroot/proc"' EXIT; }
in_chroot() { chroot "$chroot" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8 "$@"; }

if ! in_chroot dpkg-query -W -f='${db:Status-Status}' libwebkit2gtk-4.1-dev:arm64 2>/dev/null | grep -qx installed; then
  in_chroot dpkg --add-architecture arm64
  # libgtk-3-dev:arm64 pulls in libgirepository1.0-dev:arm64 and with it an arm64 Python, which cannot
  # sit beside the build machine's tools; the program reads no introspection data, so a stand-in
  # takes that package's place.
  stand_in=$chroot/tmp/gir-stand-in
  mkdir -p "$stand_in/DEBIAN"
  printf '%s\n' "Package: libgirepository1.0-dev" "Version: 1.74.0-3" "Architecture: arm64" "Multi-Arch: same" \
    "Maintainer: cross build <root@localhost>" "Description: stand-in: the cross build reads no introspection data" \
    >"$stand_in/DEBIAN/control"
  dpkg-deb -b "$stand_in" "$chroot/tmp/gir-stand-in.deb" >/dev/null
  in_chroot dpkg -i /tmp/gir-stand-in.deb >/dev/null
  in_chroot apt-get update -qq
  in_chroot apt-get install -y -qq --no-install-recommends crossbuild-essential-arm64 cmake pkg-config dpkg-dev file \
    libglib2.0-bin libgtkmm-3.0-dev:arm64 libwebkit2gtk-4.1-dev:arm64 libjpeg62-turbo-dev:arm64 >/dev/null
fi

# The working tree as it is, without build folders.
rm -rf "$chroot/src" && mkdir -p "$chroot/src"
tar -C "$src" --exclude='./build*' --exclude=./.git -c . | tar -C "$chroot/src" -x
in_chroot sh -c "cd /src && cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=/src/cmake/toolchain-arm64.cmake \
  -DBUILD_TESTING=OFF ${SHUOLAN_CMAKE_ARGS:-} >/dev/null && cmake --build build-arm64 -j${SHUOLAN_JOBS:-6} >/dev/null &&
  cd build-arm64 && cpack -G DEB >/dev/null && cmake --build . --target store_package >/dev/null"
mkdir -p "$out"
cp "$chroot"/src/build-arm64/*.deb "$out/"

# Each package holds arm64 programs that load through arm64's dynamic loader.
fails=0
for deb in "$out"/*_arm64.deb; do
  [ "$(dpkg-deb -f "$deb" Architecture)" = arm64 ] || { echo "FAIL: $deb is not for arm64"; fails=$((fails + 1)); }
  files=$(mktemp -d)
  dpkg-deb -x "$deb" "$files"
  while IFS= read -r elf; do
    machine=$(readelf -h "$elf" | sed -n 's/^ *Machine: *//p')
    loader=$(readelf -l "$elf" | sed -n 's/.*Requesting program interpreter: \(.*\)]/\1/p')
    needed=$(readelf -d "$elf" | grep -c NEEDED || true)
    echo "$(basename "$deb"): ${elf#"$files"} — $machine, ${loader:-no interpreter (a module)}, $needed libraries"
    [ "$machine" = AArch64 ] || { echo "FAIL: ${elf#"$files"} is built for $machine"; fails=$((fails + 1)); }
  done < <(find "$files" -type f \( -path '*/bin/*' -o -name '*.so' \))
  rm -rf "$files"
done
[ $fails -eq 0 ] && ls -l "$out"/*_arm64.deb
exit $((fails > 0))
