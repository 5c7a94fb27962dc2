#!/usr/bin/env bash
# Builds the program and runs the whole test suite twice: as built for users, then built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Unit tests run in a virtual display; the
# end-to-end tests start the installed program in displays of their own against a local page
# server. Extra arguments go to ctest (e.g. -L unit).
# A test that fails is run once more; the run ends with the list of tests that passed only then
# (flakes to fix), and fails if any test failed twice.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test

# The end-to-end tests' page server; the test builds' start page points at it. Checkouts that run
# their suites at the same time need ports of their own.
port=${SHUOLAN_TEST_PORT:-28917}

# Per pass (build dir): the tests that passed only when run again, and those that failed twice.
declare -A second_try failed_twice
passes=()

run_suite() {  # build dir, extra cmake args...
  local build=$1
  shift
  cmake -S . -B "$build" -DSTART_URL="http://127.0.0.1:$port/" -DSHUOLAN_TEST_PORT="$port" \
    -DSITE_HOST=site.test.example "$@" ${SHUOLAN_CMAKE_ARGS:-} >/dev/null
  cmake --build "$build" -j"$(nproc)"
  passes+=("$build")
  second_try[$build]="" failed_twice[$build]=""
  local failed_log="$build/Testing/Temporary/LastTestsFailed.log"
  rm -f "$failed_log"
  ctest_in "$build" && return 0
  # A failing test is run once more. One that passes then is a flake, named in the summary at the
  # end of the run; one that fails again fails the suite.
  local first
  first=$(failed_names "$failed_log")
  if [ -z "$first" ]; then
    failed_twice[$build]="(ctest failed without naming a test)"
    return 0
  fi
  echo "== Running the failed tests once more: $(tr "\n" " " <<<"$first")=="
  local again="" rc=0
  ctest_in "$build" --rerun-failed || rc=$?
  if [ "$rc" != 0 ]; then
    again=$(failed_names "$failed_log")
    [ -n "$again" ] || again=$first  # failed without naming a test: none of them counts as passed
  fi
  for name in $first; do
    if grep -qxF "$name" <<<"$again"; then
      failed_twice[$build]+="$name "
    else
      second_try[$build]+="$name "
    fi
  done
}

ctest_in() {  # build dir, extra ctest args...
  local build=$1
  shift
  # A virtual display and a private session bus for the run: nothing starts one of its own or
  # outlives the tests.
  # Tests run side by side, one a core: the end-to-end modules each have a display and a network of
  # their own, the widget tests take turns on the shared display, and what times itself runs alone.
  /usr/bin/python3 tests/support/display.py dbus-run-session -- \
    ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@" "${ctest_args[@]}"
}

failed_names() {  # ctest's list of failed tests ("N:name" lines) -> names, one a line
  [ -f "$1" ] && cut -d: -f2- "$1" || true
}

summary() {
  echo
  echo "== Tests that passed only on their second try =="
  local build any=0 failed=0
  for build in "${passes[@]}"; do
    if [ -n "${second_try[$build]}" ]; then
      echo "  $build: ${second_try[$build]% }"
      any=1
    fi
  done
  [ "$any" = 1 ] || echo "  none: every test that passed did so on its first try"
  for build in "${passes[@]}"; do
    if [ -n "${failed_twice[$build]}" ]; then
      echo "FAILED twice in $build: ${failed_twice[$build]% }"
      failed=1
    fi
  done
  return "$failed"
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

summary
