#!/usr/bin/env bash
# Builds the program and runs the whole test suite twice: as built for users, then built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Unit tests run in a virtual display; the
# end-to-end tests start the installed program in displays of their own against a local page
# server. Extra arguments go to ctest (e.g. -L unit).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
source scripts/virtual-display.sh
start_virtual_display
echo "Tests use DISPLAY=$DISPLAY"

run_suite() {  # build dir, extra cmake args...
  local build=$1
  shift
  cmake -S . -B "$build" -DSTART_URL=http://127.0.0.1:38917/ -DSITE_HOST=site.test.example "$@" \
    ${SHUOLAN_CMAKE_ARGS:-} >/dev/null
  cmake --build "$build" -j"$(nproc)"
  # A private session bus for the run: nothing starts one of its own or outlives the tests.
  # A test that fails is run once more (a failure is still printed): real input against a real
  # window manager and web engine has rare timing misses, which must not hide the suite's verdict.
  dbus-run-session -- ctest --test-dir "$build" --output-on-failure --repeat until-pass:2 "${ctest_args[@]}"
}
ctest_args=("$@")

run_suite "${SHUOLAN_TEST_BUILD:-build-test}"

if [ "${SHUOLAN_SKIP_SANITIZERS:-0}" != 1 ]; then
  echo "== The same suite under AddressSanitizer and UndefinedBehaviorSanitizer =="
  # Full unwinding lets each leak suppression match only the library it names.
  export ASAN_OPTIONS="fast_unwind_on_malloc=0:detect_leaks=1:abort_on_error=0"
  export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  run_suite build-sanitize -DSANITIZE=ON
fi
