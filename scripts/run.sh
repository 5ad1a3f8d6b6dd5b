#!/usr/bin/env bash
# Builds the simulator alone, in a tree of its own (build-sim), and starts it; arguments are passed on to it.
# Only cmake, g++ and make are installed for it: the tests and the benchmark are scripts/test.sh's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh" build
bash "$top/scripts/build.sh" "$top/build-sim" -DQUORVEX_TESTS=OFF -DQUORVEX_BENCH=OFF -DQUORVEX_FUZZ=OFF >/dev/null
exec "$top/build-sim/app/quorvex-sim" "$@"
