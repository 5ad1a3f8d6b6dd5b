#!/usr/bin/env bash
# Checks that every project include of a source folder is one its README.md allows, so that the folder notes
# stay true. A README's rules are lines of these forms, each naming folders or headers in backquotes:
#   May include: `runtime/`, `monitor/lookup`.            (every file of the folder; the word anything allows all)
#   Its .cpp files also include: `monitor/control`.        (the folder's .cpp files)
#   `a.cpp` and `b.h` also include: `system/x/y.h`.        (the files named before "also include")
# A name ending in ".h" allows that header; any other name allows the folder and everything below it. The
# folder's own headers are always allowed. Prints each include that no rule allows and fails when there is one.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

# The backquoted names after the first ":" of a rule line, one a line.
rule_names() { sed -e 's/^[^:]*://' <<<"$1" | grep -o '`[^`]*`' | tr -d '`'; }

allowed_by() {  # allowed_by <include> <names...>
  local include=$1 name; shift
  for name in "$@"; do
    case $name in
      *.h) [ "$include" = "$name" ] && return 0 ;;
      *) [[ "$include" == "${name%/}/"* ]] && return 0 ;;
    esac
  done
  return 1
}

failures=0
while IFS= read -r readme; do
  folder=$(dirname "$readme")
  everyone=() cpp_files=() anything=0
  declare -A for_file=()
  while IFS= read -r line; do
    case $line in
      "May include:"*)
        [[ $line == *anything* ]] && anything=1
        mapfile -t -O "${#everyone[@]}" everyone < <(rule_names "$line") ;;
      "Its .cpp files also include:"*)
        mapfile -t -O "${#cpp_files[@]}" cpp_files < <(rule_names "$line") ;;
      \`*"also include:"*)
        names=$(rule_names "$line" | tr '\n' ' ')
        for file in $(grep -o '`[^`]*`' <<<"${line%%also include:*}" | tr -d '`'); do
          for_file[$file]+="$names"
        done ;;
    esac
  done < "$readme"
  [ "$anything" = 1 ] && { unset for_file; continue; }
  for source in "$folder"/*.h "$folder"/*.cpp; do
    [ -f "$source" ] || continue
    base=$(basename "$source")
    while IFS= read -r include; do
      case $include in runtime/* | system/* | monitor/* | toolbus/* | app/*) ;; *) continue ;; esac
      [ "$(dirname "$include")" = "$folder" ] && continue
      allowed_by "$include" "${everyone[@]}" && continue
      [[ $base == *.cpp ]] && allowed_by "$include" "${cpp_files[@]}" && continue
      # shellcheck disable=SC2086
      [ -n "${for_file[$base]:-}" ] && allowed_by "$include" ${for_file[$base]} && continue
      echo "$source includes $include, which $readme does not allow"
      failures=$((failures + 1))
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$source")
  done
  unset for_file
done < <(find runtime system monitor toolbus app -name README.md | sort)
[ "$failures" -eq 0 ] || { echo "$failures include(s) the folder notes do not allow"; exit 1; }
echo "Every include is one its folder's notes allow."
