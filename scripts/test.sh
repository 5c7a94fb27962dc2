#!/usr/bin/env bash
# Builds the program and runs the whole test suite: unit tests in a virtual display, end-to-end
# tests that start the installed program in displays of their own against a local page server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
build=${SHUOLAN_TEST_BUILD:-build-test}
cmake -S . -B "$build" -DSTART_URL=http://127.0.0.1:38917/ -DSITE_HOST=site.test.example ${SHUOLAN_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j"$(nproc)"
source scripts/virtual-display.sh
start_virtual_display
echo "Unit tests use DISPLAY=$DISPLAY"
ctest --test-dir "$build" --output-on-failure "$@"
