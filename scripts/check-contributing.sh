#!/usr/bin/env bash
# Checks that CONTRIBUTING.md is true when followed. Every test filter it shows must select tests: a filter that
# matches nothing runs no test and still reports success, so a maintainer who follows it would believe a suite
# passed. And its table of the MSC log's caches must name every variable the MSC log's files keep (at file scope or
# static in a function), each in the first column of its file's row.
#   scripts/check-contributing.sh [build-dir]    (default: build; the tests must be built there)
# Each "ctest -R '<regex>'" is listed by ctest in the build folder; each "<tests> --gtest_filter='<filter>'" is
# run once with its executable. Prints each filter with the number of tests it ran and fails on any with none.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd) || { echo "no build folder ${1:-$top/build}" >&2; exit 2; }
guide="$top/CONTRIBUTING.md"
failures=0

report() {  # report <count> <what>
  echo "$1 test(s): $2"
  if [ "$1" -eq 0 ]; then
    echo "  runs no test: CONTRIBUTING.md shows a filter that matches nothing" >&2
    failures=$((failures + 1))
  fi
}

while IFS= read -r regex; do
  count=$(cd "$build" && ctest -N -R "$regex" | sed -n 's/^Total Tests: \([0-9]*\)$/\1/p')
  report "${count:-0}" "ctest -R '$regex'"
done < <(grep -o "ctest -R '[^']*'" "$guide" | sed "s/^ctest -R '\(.*\)'$/\1/" | sort -u)

while read -r executable filter; do
  program="$build/tests/$(basename "$executable")"
  if [ ! -x "$program" ]; then
    echo "$program is not built" >&2
    failures=$((failures + 1))
    continue
  fi
  output=$(QUORVEX_TEST_DATA="$top/tests" "$program" --gtest_filter="$filter" --gtest_brief=1 2>&1)
  status=$?
  count=$(sed -n 's/^\[==========\] \([0-9]*\) tests\? from .* ran\..*/\1/p' <<<"$output")
  report "${count:-0}" "$(basename "$executable") --gtest_filter='$filter'"
  if [ "$status" -ne 0 ]; then
    echo "$output" >&2
    failures=$((failures + 1))
  fi
done < <(grep -o "[^ ]*_tests --gtest_filter='[^']*'" "$guide" | sed "s/ --gtest_filter='\(.*\)'$/ \1/" | sort -u)

# Every variable the MSC log's files keep (a cache, apart from its links) has its row in the table of caches, so
# that a fix there knows what else it must keep true.
bash "$top/scripts/check-msc-caches.sh" || failures=$((failures + 1))

[ "$failures" -eq 0 ] || { echo "$failures place(s) of CONTRIBUTING.md are not true" >&2; exit 1; }
echo "Every test filter of CONTRIBUTING.md runs tests, and its table lists every cache of the MSC log."
