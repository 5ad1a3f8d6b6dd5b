#!/usr/bin/env bash
# Checks that the table of the MSC log's caches in CONTRIBUTING.md names every file-scope variable of the MSC log's
# files (monitor/trace/msc_log*.cpp, msc_truncation.cpp), however it is declared, so that a fix there knows what
# else it must keep true. The declarations are read as the compiler reads them (scripts/file-scope-variables.sh).
# A table of calls to the tool bus (a type x...Links, filled in once at installation) keeps nothing and is no cache.
#   scripts/check-msc-caches.sh          (run by scripts/check-contributing.sh)
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top" || exit 2
variables=$(bash scripts/file-scope-variables.sh monitor/trace/msc_log*.cpp monitor/trace/msc_truncation.cpp) ||
  { echo "the declarations of the MSC log's files could not be read" >&2; exit 1; }
# The log keeps caches: none found means the declarations were not read.
[ -n "$variables" ] || { echo "no file-scope variable found in the MSC log's files: were they read?" >&2; exit 1; }
failures=0
while read -r located type; do
  [[ $type == *Links ]] && continue
  file=${located%%:*}
  variable=${located#*:}
  if ! grep -q "\`$variable\`" CONTRIBUTING.md; then
    echo "$file keeps $variable ($type), which the table of the MSC log's caches in CONTRIBUTING.md does not list" >&2
    failures=$((failures + 1))
  fi
done <<<"$variables"
[ "$failures" -eq 0 ] || exit 1
echo "The table of the MSC log's caches in CONTRIBUTING.md lists every file-scope variable of the MSC log's files."
