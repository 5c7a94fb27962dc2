#!/usr/bin/env bash
# Configuring with a malformed address, number, title, id or picture stops with a message naming the
# option; well-formed values configure, and brand overrides reach the program, its picture bundle,
# the desktop entry and the AppStream file. Usage: build_options.sh <source dir> <scratch dir>
set -u
src=$1 scratch=$2
fx=$scratch.fixtures
fails=0
check() {  # expect(ok|fail) option value [more cmake arguments]
  local expect=$1 option=$2 value=$3 out rc
  rm -rf "$scratch" && mkdir -p "$scratch"
  out=$(cmake -S "$src" -B "$scratch" -DBUILD_TESTING=OFF "-D$option=$value" "${@:4}" 2>&1); rc=$?
  if [ "$expect" = ok ] && [ $rc -ne 0 ]; then
    echo "FAIL: $option=$value was refused: $out"; fails=$((fails + 1))
  elif [ "$expect" = fail ] && { [ $rc -eq 0 ] || ! grep -q "$option must be" <<<"$out"; }; then
    echo "FAIL: $option=$value was not refused with a message naming $option"; fails=$((fails + 1))
  else
    echo "ok: $option=$value -> $expect"
  fi
}
expect() {  # description command...
  if "${@:2}" >/dev/null 2>&1; then echo "ok: $1"; else echo "FAIL: $1"; fails=$((fails + 1)); fi
}

check fail START_URL "ftp://wx.example.com/"
check fail START_URL "wx.example.com"
check fail START_URL "https://"
check fail START_URL "https://wx.example.com/a b"
check fail START_URL "javascript:alert(1)"
check ok START_URL "http://127.0.0.1:8080/"
check ok START_URL "https://wx.example.com/app/index.html?x=1"
check fail SITE_HOST "http://www.example.com"
check fail SITE_HOST "www.example.com/path"
check fail SITE_HOST "www.example.com:80"
check fail SITE_HOST "-bad.example"
check fail SITE_HOST ""
check ok SITE_HOST "www.example.com"
check fail SITE_HOSTS "pay.example.com;https://login.example.com"
check fail SITE_HOSTS "pay.example.com:8443"
check fail SITE_HOSTS "pay.example.com,login.example.com"
check ok SITE_HOSTS "pay.example.com;login.example.com"
check fail SUPPORT_PHONE "call us"
check ok SUPPORT_PHONE "400-800-1234"

check fail APP_ID "shuolan"
check fail APP_ID "com.example.my-app"
check fail APP_ID "com.1example.App"
check fail APP_ID "com.example.Client"   # the store and Debian's package names take lowercase only
check fail APP_ID "com.example.my_app"   # '_' is no character of a package name
check ok APP_ID "com.example2.client"
check fail PREVIOUS_APP_ID "shuolan"
check fail PREVIOUS_APP_ID "com.example.my-app"
check fail PREVIOUS_APP_ID "example.shuolan.client"   # the id itself
check ok PREVIOUS_APP_ID ""
check ok PREVIOUS_APP_ID "com.example.Old_Client"
expect "the earlier id reaches the program" \
  grep -qF 'kPreviousApplicationId = "com.example.Old_Client";' "$scratch/generated/app/BuildConfig.h"
check ok APP_ID "example.shuolan.client"
expect "the default build takes over the data of the id it had before it was lowercase" \
  grep -qF 'kPreviousApplicationId = "example.shuolan.Client";' "$scratch/generated/app/BuildConfig.h"
check fail APP_TITLE ""
check fail APP_TITLE "   "
check fail APP_TITLE 'say "hi"'
check fail APP_CAPTION $'two\tcolumns'
check fail APP_CAPTION 'C:\shop'

# Pictures the checks must refuse, and overrides they must take. The brand directory's name needs
# escaping in the bundle manifest.
rm -rf "$fx" && mkdir -p "$fx/brand & co"
/usr/bin/python3 - "$fx" <<'PY' || { echo "FAIL: cannot draw the picture fixtures (python3-pil)"; exit 1; }
import sys
from PIL import Image
d = sys.argv[1]
Image.new("RGBA", (48, 48), (0, 128, 128, 255)).save(f"{d}/icon-48.png")
Image.new("RGBA", (256, 200), (0, 128, 128, 255)).save(f"{d}/wide.png")
Image.new("L", (64, 64), 128).save(f"{d}/gray.jpg")
Image.new("RGBA", (32, 32), (200, 30, 30, 255)).save(f"{d}/brand & co/icon.png")
Image.new("RGBA", (128, 128), (200, 30, 30, 255)).save(f"{d}/brand & co/icon-128.png")
# Progressive, with a large metadata segment before the frame header.
Image.new("RGB", (300, 120), (200, 30, 30)).save(f"{d}/brand & co/logo.jpg", progressive=True,
                                                 icc_profile=b"\0" * 60000)
Image.new("RGB", (800, 600), (240, 240, 250)).save(f"{d}/brand & co/background.jpg")
PY
head -c 200 "$fx/brand & co/logo.jpg" >"$fx/truncated.jpg"
echo "not a picture" >"$fx/text.jpg"

check fail BRAND_LOGO "$fx/missing.jpg"
check fail BRAND_LOGO "$src/assets/icon.png"
check fail BRAND_LOGO "$fx/gray.jpg"
check fail BRAND_LOGO "$fx/truncated.jpg"
check fail BRAND_BACKGROUND "$fx/text.jpg"
check fail BRAND_ICON "$src/assets/logo.jpg"
check fail BRAND_ICON "$fx/icon-48.png"
check fail BRAND_ICON_LARGE "$fx/icon-48.png"
check fail BRAND_ICON_LARGE "$fx/wide.png"

brand="$fx/brand & co" title='Shop & Co <营销>'
check ok APP_TITLE "$title" -DAPP_CAPTION=Shop -DAPP_ID=com.example.shop \
  "-DBRAND_LOGO=$brand/logo.jpg" "-DBRAND_BACKGROUND=$brand/background.jpg" \
  "-DBRAND_ICON=$brand/icon.png" "-DBRAND_ICON_LARGE=$brand/icon-128.png"
config=$scratch/generated/app/BuildConfig.h
expect "the program's title" grep -qF "kApplicationTitle = \"$title\";" "$config"
expect "the program's caption" grep -qF "kCaption = \"Shop\";" "$config"
expect "the program's id" grep -qF "kApplicationId = \"com.example.shop\";" "$config"
expect "another brand takes over no earlier id unless it names one" \
  grep -qF 'kPreviousApplicationId = "";' "$config"
expect "the pictures' resource root follows the id" grep -qF 'kResourceRoot = "/com/example/shop";' "$config"
# The bundle holds the chosen pictures under that root.
bundle=$scratch/bundle.gresource
if glib-compile-resources --target="$bundle" "$scratch/assets/resources.gresource.xml"; then
  for pair in logo.jpg:logo.jpg background.jpg:background.jpg icon.png:icon.png; do
    expect "the bundle's ${pair%%:*} is the brand's ${pair#*:}" \
      cmp <(gresource extract "$bundle" "/com/example/shop/${pair%%:*}") "$brand/${pair#*:}"
  done
else
  echo "FAIL: the configured picture bundle manifest does not compile"; fails=$((fails + 1))
fi
expect "the desktop entry is named by the id and titled by APP_TITLE" \
  grep -qxF "Name=$title" "$scratch/packaging/com.example.shop.desktop"
expect "the desktop entry stays valid" desktop-file-validate "$scratch/packaging/com.example.shop.desktop"
expect "the AppStream file stays valid with the title escaped" \
  appstreamcli validate --no-net "$scratch/packaging/com.example.shop.metainfo.xml"
expect "the 128 px icon installs into the 128x128 directory" \
  grep -qF "icons/hicolor/128x128/apps" "$scratch/packaging/cmake_install.cmake"

rm -rf "$scratch" "$fx"
exit $((fails > 0))
