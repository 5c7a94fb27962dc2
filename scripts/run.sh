#!/usr/bin/env bash
# Builds the program and starts it. Without a display it runs in a virtual one and saves
# screenshots of what a person would see.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
cmake -S . -B build-run -DBUILD_TESTING=OFF ${SHUOLAN_CMAKE_ARGS:-} >/dev/null
cmake --build build-run -j"$(nproc)"
cmake --install build-run --prefix build-run/stage >/dev/null
bin="$PWD/build-run/stage/bin/shuolan"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running shuolan in a virtual X display (Xvfb with openbox)."
  exec /usr/bin/python3 tests/e2e/take_screenshots.py --keep --no-server --bin "$bin" --out out/
fi
exec "$bin"
