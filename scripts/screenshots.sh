#!/usr/bin/env bash
# Screenshots of the launcher and of the main window after the hand-over, taken on a private virtual display.
#   scripts/screenshots.sh [BINARY] [OUTDIR] [--keep]
# BINARY defaults to build/stage/bin/shuolan, OUTDIR to docs/ (both under the repository). Builds nothing.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bin="${1:-$root/build/stage/bin/shuolan}"
out="${2:-$root/docs}"
[ -x "$bin" ] || { echo "no program at $bin; build and stage it first" >&2; exit 1; }
exec /usr/bin/python3 "$root/tests/e2e/take_screenshots.py" --bin "$bin" --out "$out" "${@:3}"
