#!/usr/bin/env bash
# Footprint and speed of shuolan against Chromium, surf and a bare gtkmm window, on a private virtual display.
#   bench/run.sh
# BENCH_ROUNDS (default 5) and BENCH_IDLE_SECONDS (default 60) shorten trial runs; BENCH_WARMUP=0 skips the
# unrecorded warm-up round; BENCH_SHOTS=1 keeps a screenshot of each program in build-bench/bench/logs.
# BENCH_SOAKS (default 1) soaks per program and fixture of BENCH_SOAK_STEPS (default 1000) interactions after
# BENCH_SOAK_WARMUP (80); BENCH_SOAK_LEAK_STEPS (default 120) sets the leaking fixture's loop; BENCH_SOAK_FIXTURES picks
# the fixtures (steady, leaking); BENCH_SOAKS=0 skips the soaks.
# Before them, the console over a throttled line (bench/line_bench.py; BENCH_LINE_PROFILES, default "shop", any of
# good shop poor; BENCH_LINE_PROFILES=none skips it) and Speedometer 3 from the local copy of github
# WebKit/Speedometer that BENCH_SPEEDOMETER names (bench/speedometer_bench.py; without it, it says so and goes on).
# Writes bench/results.csv, bench/summary.csv, bench/results.md, bench/chart.png, bench/soak.csv and bench/soak.png,
# and bench/line.csv, bench/line.md, bench/speedometer.csv and bench/speedometer.md, which results.md takes in.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
# The page server's port (session.py's DEFAULT_PORT): below the ephemeral range (32768-60999), so that no client
# connection of the run can hold it.
port=27931
build=build-bench

# The program's build and display packages, the peers, the chart tool and the X bindings.
scripts/deps.sh bench
# Ours, as a user would install it, with its start page on the benchmark's server; the engine choices a
# benchmark build takes from BENCH_WEB_* (web/EngineTuning.h) do nothing while those are unset.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DSTART_URL="http://127.0.0.1:$port/" -DBUILD_TESTING=OFF \
  -DBENCHMARK_CHOICES=ON >/dev/null
cmake --build "$build" -j2
rm -rf "$build/stage"
cmake --install "$build" --prefix "$build/stage" >/dev/null

# The toolkit's floor, with the same optimisation as ours.
mkdir -p "$build/floor"
if [ ! -x "$build/floor/floor" ] || [ bench/floor/floor.cpp -nt "$build/floor/floor" ]; then
  # shellcheck disable=SC2046
  g++ -std=c++20 -O2 -g bench/floor/floor.cpp $(pkg-config --cflags --libs gtkmm-3.0) -o "$build/floor/floor"
fi

# The admin-console page: pinned packages from the npm registry, bundled into the build folder.
(cd bench/console && npm ci --no-audit --no-fund --loglevel=error >/dev/null)
node bench/console/build.mjs "$build/console"

for profile in ${BENCH_LINE_PROFILES:-shop}; do
  [ "$profile" = none ] || /usr/bin/python3 bench/line_bench.py --profile "$profile" --port "$port" --build "$build"
done
/usr/bin/python3 bench/speedometer_bench.py --port "$port" --build "$build"

exec /usr/bin/python3 bench/bench.py --bin "$build/stage/bin/shuolan" --stage "$build/stage" \
  --floor "$build/floor/floor" --port "$port" --out bench --work "$build/bench"
