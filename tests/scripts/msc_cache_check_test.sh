#!/usr/bin/env bash
# The check of the MSC log's caches (scripts/check-msc-caches.sh) on a scratch copy of the tree: it passes on the
# tree as it is, and with caches planted in an MSC log file it fails and names each of them, whatever the form of its
# declaration; constants planted beside them are no caches and are not named.
#   tests/scripts/msc_cache_check_test.sh       (registered with CTest as scripts.msc_cache_check)
set -uo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$top/CONTRIBUTING.md" "$top/scripts" "$top/runtime" "$top/system" "$top/monitor" "$scratch/"
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

if ! output=$(bash "$scratch/scripts/check-msc-caches.sh" 2>&1); then
  fail "the tree as it is does not pass:"$'\n'"$output"
fi

# Each planted cache's name, then its declaration: the forms a new cache may take.
caches=(
  "plantedPlain|xTextBuffer plantedPlain;"
  "plantedBraced|xTextBuffer plantedBraced = {};"
  "plantedText|std::string plantedText;"
  "plantedStatic|static int plantedStatic = 0;"
  "plantedSizes|std::uint32_t plantedSizes[8];"
)
constants=(
  "kPlantedLimit|constexpr int kPlantedLimit = 8;"
  "kPlantedWord|const char* const kPlantedWord = \"word\";"
)
{
  printf '\n#include <cstdint>\n#include <string>\n\nnamespace {\n\n'
  for row in "${caches[@]}" "${constants[@]}"; do
    printf '%s\n' "${row#*|}"
  done
  printf '\n}  // namespace\n'
} >>"$scratch/monitor/trace/msc_log_names.cpp"

if output=$(bash "$scratch/scripts/check-msc-caches.sh" 2>&1); then
  fail "passes with caches planted in msc_log_names.cpp"
fi
for row in "${caches[@]}"; do
  grep -qE " keeps ${row%%|*}[ ,]" <<<"$output" || fail "does not name the cache declared as: ${row#*|}"
done
for row in "${constants[@]}"; do
  grep -qE " keeps ${row%%|*}[ ,]" <<<"$output" && fail "names the constant declared as: ${row#*|}"
done
[ "$failures" -eq 0 ] || { echo "$output" >&2; exit 1; }
echo "The check of the MSC log's caches names every planted cache, in each form, and no constant."
