#!/usr/bin/env bash
# The check of the MSC log's caches (scripts/check-msc-caches.sh) on a scratch copy of the tree: it passes on the
# tree as it is, and with caches planted in the MSC log's files it fails and names each of them, whatever the form
# of its declaration, at file scope or static in a function, also when its name stands in the guide elsewhere than
# in the first column of its file's row; constants planted beside them are no caches and are not named.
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

# Each planted cache's file, its name, then its declaration: the forms a new cache may take. "name" stands in
# backquotes in the guide outside the table; "line" names a field of the log's record in the first column of
# msc_log.cpp's row, which is no file-scope variable of either file.
caches=(
  "msc_log_names.cpp|plantedPlain|xTextBuffer plantedPlain;"
  "msc_log_names.cpp|plantedBraced|xTextBuffer plantedBraced = {};"
  "msc_log_names.cpp|plantedText|std::string plantedText;"
  "msc_log_names.cpp|plantedStatic|static int plantedStatic = 0;"
  "msc_log_names.cpp|plantedSizes|std::uint32_t plantedSizes[8];"
  "msc_log_names.cpp|name|std::string name;"
  "msc_log_names.cpp|line|int line;"
  "msc_log.cpp|line|int line;"
  "msc_log_names.cpp|plantedCount|int PlantedCount() { static int plantedCount = 0; return ++plantedCount; }"
)
constants=(
  "msc_log_names.cpp|kPlantedLimit|constexpr int kPlantedLimit = 8;"
  "msc_log_names.cpp|kPlantedWord|const char* const kPlantedWord = \"word\";"
  "msc_log_names.cpp|kPlantedLocal|int PlantedLocal() { static constexpr int kPlantedLocal = 8; return kPlantedLocal; }"
)
for file in msc_log_names.cpp msc_log.cpp; do
  {
    printf '\n#include <cstdint>\n#include <string>\n\nnamespace {\n\n'
    for row in "${caches[@]}" "${constants[@]}"; do
      [ "${row%%|*}" = "$file" ] && printf '%s\n' "${row#*|*|}"
    done
    printf '\n}  // namespace\n'
  } >>"$scratch/monitor/trace/$file"
done

if output=$(bash "$scratch/scripts/check-msc-caches.sh" 2>&1); then
  fail "passes with caches planted in the MSC log's files"
fi
for row in "${caches[@]}"; do
  IFS='|' read -r file name declaration <<<"$row"
  grep -qF "monitor/trace/$file keeps $name (" <<<"$output" || fail "does not name the cache of $file declared as: $declaration"
done
for row in "${constants[@]}"; do
  IFS='|' read -r file name declaration <<<"$row"
  grep -qF " keeps $name (" <<<"$output" && fail "names the constant of $file declared as: $declaration"
done
[ "$failures" -eq 0 ] || { echo "$output" >&2; exit 1; }
echo "The check of the MSC log's caches names every planted cache, in each form, and no constant."
