#!/usr/bin/env bash
# Checks that the table of the MSC log's caches in CONTRIBUTING.md names every variable the MSC log's files
# (monitor/trace/msc_log*.cpp, msc_truncation.cpp) keep from one call to the next, at file scope or static in a
# function, however it is declared, so that a fix there knows what else it must keep true. A variable is listed by
# a row whose first column holds its name in backquotes and whose second names its file: a name in backquotes
# anywhere else in the guide lists nothing. The declarations are read as the compiler reads them
# (scripts/static-variables.sh). A table of calls to the tool bus (a type x...Links, filled in once at
# installation) keeps nothing and is no cache.
#   scripts/check-msc-caches.sh          (run by scripts/check-contributing.sh)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 2
variables=$(bash scripts/static-variables.sh monitor/trace/msc_log*.cpp monitor/trace/msc_truncation.cpp) ||
  { echo "the declarations of the MSC log's files could not be read" >&2; exit 1; }
# The log keeps caches: none found means the declarations were not read.
[ -n "$variables" ] || { echo "no kept variable found in the MSC log's files: were they read?" >&2; exit 1; }
# "<file> <name>" for each name in backquotes in the first column of a row of the table, for each file of its second.
listed=$(awk -F'|' '
  /^## / { inTable = $0 == "## The MSC log'\''s caches" }
  inTable && /^\|/ {
    names = $2
    fileCount = split($3, files, /[ ,]+/)
    while (match(names, /`[^`]*`/)) {
      for (f = 1; f <= fileCount; ++f)
        if (files[f] != "") print files[f] " " substr(names, RSTART + 1, RLENGTH - 2)
      names = substr(names, RSTART + RLENGTH)
    }
  }' CONTRIBUTING.md)
failures=0
while read -r located type; do
  [[ $type == *Links ]] && continue
  file=${located%%:*}
  variable=${located#*:}
  if ! grep -qxF "$(basename "$file") $variable" <<<"$listed"; then
    echo "$file keeps $variable ($type), which the table of the MSC log's caches in CONTRIBUTING.md does not list" \
      "(its name in the first column of a row of $(basename "$file"))" >&2
    failures=$((failures + 1))
  fi
done <<<"$variables"
[ "$failures" -eq 0 ] || exit 1
echo "The table of the MSC log's caches in CONTRIBUTING.md lists every variable the MSC log's files keep."
