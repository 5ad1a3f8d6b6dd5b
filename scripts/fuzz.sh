#!/usr/bin/env bash
# Builds the fuzz targets with clang, libFuzzer and the address and undefined-behaviour sanitizers in
# build-fuzz, and runs them on their seed corpora (fuzz/corpus/<target>); clang 14 and its libFuzzer run-time
# are installed first when missing.
#   scripts/fuzz.sh                      every target for 60 seconds
#   scripts/fuzz.sh <target> [seconds]   one target (lexer, command_loop, value_reader, restore_state,
#                                        diagram_reference, msc_truncation, bus_frames)
#   scripts/fuzz.sh --runs N             every target for exactly N executions from a fixed seed
#   scripts/fuzz.sh --ci                 every target for its CI count of executions from a fixed seed
# New inputs go to build-fuzz/corpus/<target>, findings to build-fuzz/findings/. Extra libFuzzer options can
# be given in FUZZ_OPTIONS (e.g. "-workers=2 -jobs=2").
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build="$top/build-fuzz"
targets=(lexer command_loop value_reader restore_state diagram_reference msc_truncation bus_frames)

# Runs per target in CI, some seconds each: the targets that start the whole program take longer per input.
declare -A ciRuns=([lexer]=10000 [value_reader]=3000 [diagram_reference]=12000 [msc_truncation]=3000
                   [command_loop]=600 [restore_state]=200 [bus_frames]=200)
# The longest input a target grows, where its seeds alone would set it too short: a state file with lines added.
declare -A maxLen=([restore_state]=32768)
limit=(-max_total_time=60)
chosen=("${targets[@]}")
ci=0
if [ "${1:-}" = "--ci" ]; then
  ci=1
  limit=(-seed=1)
elif [ "${1:-}" = "--runs" ]; then
  limit=(-runs="${2:?number of runs}" -seed=1)
elif [ $# -gt 0 ]; then
  chosen=("$1")
  limit=(-max_total_time="${2:-60}")
fi

bash "$top/scripts/install-deps.sh" fuzz
cxx=$(command -v clang++-14 || command -v clang++)
cc=$(command -v clang-14 || command -v clang)
cmake -S "$top" -B "$build" -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" -DQUORVEX_FUZZ=ON \
  -DQUORVEX_TESTS=OFF -DQUORVEX_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' "${chosen[@]}")

mkdir -p "$build/findings"
# A small quarantine: the whole-program targets free and make many blocks per input, and the default quarantine
# makes every new block a fresh page; freed blocks are still held long enough to catch a use after free.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1:quarantine_size_mb=16}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
for target in "${chosen[@]}"; do
  seeds="$top/fuzz/corpus/$target"
  [ -d "$seeds" ] || { echo "no such target: $target" >&2; exit 2; }
  found="$build/corpus/$target"
  # A CI run starts from the seeds alone, so that it is the same run every time.
  [ "$ci" -eq 0 ] || { found="$build/corpus-ci/$target"; rm -rf "$found"; }
  mkdir -p "$found"
  echo "== fuzz_$target"
  # The first corpus folder takes the new inputs, so the seeds in the repository stay as they are.
  # shellcheck disable=SC2086
  extra=()
  [ "$ci" -eq 0 ] || extra=(-runs="${ciRuns[$target]}")
  [ -z "${maxLen[$target]:-}" ] || extra+=(-max_len="${maxLen[$target]}")
  "$build/fuzz/fuzz_$target" "${limit[@]}" "${extra[@]}" -artifact_prefix="$build/findings/$target-" -print_final_stats=1 \
    ${FUZZ_OPTIONS:-} "$found" "$seeds"
done
