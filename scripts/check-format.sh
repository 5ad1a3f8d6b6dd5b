#!/usr/bin/env bash
# Checks that every C++ file of the tree, tracked or new (untracked and not ignored), is laid out as the tree's
# own .clang-format says: lists each file that differs and fails when there is one. It formats nothing.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
format=${CLANG_FORMAT:-clang-format-14}
command -v "$format" >/dev/null || { echo "$format is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }

# One run over every file; each place that differs is reported as "<file>:<line>:<column>: error: ...". A file
# not yet added to git is read too, so that a new file is laid out before its first commit.
mapfile -t -d '' files < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
report=$("$format" --style=file --dry-run -Werror "${files[@]}" 2>&1 >/dev/null)
status=$?
drifted=$(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*/\1/p' <<<"$report" | sort -u)
if [ -n "$drifted" ]; then
  echo "$drifted"
  echo "$(wc -l <<<"$drifted") file(s) differ from .clang-format: clang-format-14 -i <file> lays one out" >&2
  exit 1
fi
# A failure that named no file (an unreadable .clang-format, say) fails the check too.
[ "$status" -eq 0 ] || { echo "$report" >&2; exit 1; }
echo "Every C++ file is laid out as .clang-format says."
