#!/usr/bin/env bash
# Accepts the golden files that a refresh (QUORVEX_UPDATE_GOLDEN=1) wrote beside the old ones as "<file>.new",
# once they are reviewed: each moves over its golden file in one step.
#   scripts/accept-goldens.sh --list           names every waiting .new file under tests/ and changes nothing
#   scripts/accept-goldens.sh                  accepts every waiting .new file under tests/
#   scripts/accept-goldens.sh <file.new> ...   accepts only these (delete the others, or run the tests again)
# A .new file whose golden file is not tracked by git is refused: a refresh writes only beside golden files.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)

waiting() { find "$top/tests" -name '*.new' -type f | sort; }

if [ "${1:-}" = --list ]; then
  waiting
  exit 0
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(waiting)
fi
[ ${#files[@]} -gt 0 ] || { echo "No .new file is waiting under tests/."; exit 0; }
for file in "${files[@]}"; do
  golden=${file%.new}
  if [ "$golden" = "$file" ] || ! git -C "$top" ls-files --error-unmatch -- "$(realpath -- "$golden")" >/dev/null 2>&1; then
    echo "$file: no tracked golden file $golden beside it; left as it is" >&2
    exit 1
  fi
done
for file in "${files[@]}"; do
  mv -- "$file" "${file%.new}"
  echo "accepted ${file%.new}"
done
