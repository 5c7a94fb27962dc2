#!/usr/bin/env bash
# Configuring with a malformed address or number stops with a message naming the option;
# well-formed values configure. Usage: build_options.sh <source dir> <scratch dir>
set -u
src=$1 scratch=$2
fails=0
check() {  # expect(ok|fail) option value
  local expect=$1 option=$2 value=$3 out rc
  rm -rf "$scratch" && mkdir -p "$scratch"
  out=$(cmake -S "$src" -B "$scratch" -DBUILD_TESTING=OFF "-D$option=$value" 2>&1); rc=$?
  if [ "$expect" = ok ] && [ $rc -ne 0 ]; then
    echo "FAIL: $option=$value was refused: $out"; fails=$((fails + 1))
  elif [ "$expect" = fail ] && { [ $rc -eq 0 ] || ! grep -q "$option must be" <<<"$out"; }; then
    echo "FAIL: $option=$value was not refused with a message naming $option"; fails=$((fails + 1))
  else
    echo "ok: $option=$value -> $expect"
  fi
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
check fail SUPPORT_PHONE "call us"
check ok SUPPORT_PHONE "400-800-1234"
rm -rf "$scratch"
exit $((fails > 0))
