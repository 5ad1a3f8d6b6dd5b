#!/usr/bin/env bash
# Builds the simulator and its tests twice, plainly and with the address and
# undefined-behaviour sanitizers, and runs every test of both builds (and the
# benchmark once, briefly, in the plain build); then every fuzz target for a
# fixed number of runs on its seed corpus.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# GoogleTest for the tests, clang for the fuzz targets at the end: installed before the long builds begin.
bash "$top/scripts/install-deps.sh" tests fuzz
# Every C++ file, new ones too, laid out as .clang-format says: checked first, in seconds, before the long builds.
bash "$top/scripts/check-format.sh"
# The folder notes say what each source folder may include; the includes must keep to them.
bash "$top/scripts/check-includes.sh"
# The tests and the benchmark asked for by name, whatever an earlier configuration of the tree chose.
bash "$top/scripts/build.sh" "$top/build" -DQUORVEX_TESTS=ON -DQUORVEX_BENCH=ON
# Every test has a readable name that stays the same from build to build: a dump of a parameter's bytes in a
# name changes at every build, so that ctest -R cannot select it and a failure cannot be read.
if (cd "$top/build" && ctest -N) | grep -E 'byte object <|GetParam\(\)'; then
  echo "These test names hold a dump of their parameter: give the test suite a name generator." >&2
  exit 1
fi
(cd "$top/build" && ctest --output-on-failure -j "$(nproc)")
# Every test filter the maintainer's guide shows runs tests, and its table names every cache of the MSC log.
bash "$top/scripts/check-contributing.sh" "$top/build"
# Each unit-test executable once more as one process in a shuffled order: no test may rely on another's leftovers.
for suite in runtime system monitor toolbus; do
  QUORVEX_TEST_DATA="$top/tests" "$top/build/tests/${suite}_tests" --gtest_shuffle --gtest_brief=1
done
# The benchmark once on a short run, so that it keeps building and running; its figures are not judged. Its brokers
# and the simulators it starts keep to a window folder of their own, which they must leave empty.
bash "$top/tests/support/run_apart.sh" "$top/build/bench/quorvex-bench" --transitions 20000 --floor 1000000
bash "$top/scripts/build.sh" "$top/build-sanitize" -DQUORVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd "$top/build-sanitize" && ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -j "$(nproc)")
# Every fuzz target briefly: a fixed number of runs from a fixed seed, so that the run is short and repeatable.
bash "$top/scripts/fuzz.sh" --ci
