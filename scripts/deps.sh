#!/usr/bin/env bash
# Makes sure the Debian packages a task needs are present.
#   scripts/deps.sh build|run|test|bench
# As root the missing packages are installed; otherwise the one apt-get line to run is printed.
set -euo pipefail

build_pkgs=(cmake g++ make pkg-config libgtkmm-3.0-dev libwebkit2gtk-4.1-dev libjpeg62-turbo-dev libfontconfig-dev
            libglib2.0-bin libglib2.0-data libgtest-dev fonts-noto-cjk bubblewrap xdg-dbus-proxy xdg-utils)
# A virtual display with a window manager, real input (xmodmap binds the keys xdotool types) and screenshots.
display_pkgs=(xvfb xauth openbox xdotool x11-utils x11-xserver-utils imagemagick)
# Validators of the desktop entry and AppStream data; dpkg-shlibdeps for the Debian package; openssl for the
# end-to-end tests' self-signed certificate; pdftotext to read what the print test printed; GIO's Python bindings for
# the stand-in notification service; weston, the Wayland compositor the end-to-end tests also run under; the
# accessibility bus and its bindings, to read the pages as a screen reader does; fc-match, to name the desktop's face;
# the input methods of a Chinese desktop (fcitx5 with its pinyin and GTK module, ibus with libpinyin, its GTK module and
# XIM server) and the locale data the tests make zh_CN.UTF-8 from.
test_pkgs=(python3 python3-pil clang-format desktop-file-utils appstream dpkg-dev dbus-daemon openssl poppler-utils
           python3-gi gir1.2-glib-2.0 weston at-spi2-core gir1.2-atspi-2.0 fontconfig
           fcitx5 fcitx5-chinese-addons fcitx5-frontend-gtk3 ibus ibus-gtk3 ibus-libpinyin locales)

# The benchmark's peers, chart tool and X event access; Node.js bundles its admin-console page.
bench_pkgs=(chromium surf gnuplot-nox python3-xlib dbus-daemon binutils nodejs)

want=("${build_pkgs[@]}")
case "${1:-build}" in
  build) ;;
  run) want+=("${display_pkgs[@]}") ;;
  test) want+=("${display_pkgs[@]}" "${test_pkgs[@]}") ;;
  bench)
    want+=("${display_pkgs[@]}" "${bench_pkgs[@]}")
    # Some builds of nodejs carry npm; Debian's own comes as a package of its own.
    command -v npm >/dev/null || want+=(npm)
    ;;
  *) echo "usage: $0 build|run|test|bench" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null | grep -qx installed || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
else
  echo "Missing Debian packages. Run:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
