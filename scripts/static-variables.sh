#!/usr/bin/env bash
# Lists the variables a C++ file keeps from one call to the next, as the compiler reads its declarations, whatever
# their spelling: those at file scope (in no function, in a namespace or none) and those static or thread_local in
# a function or a class, "<file>:<name> <type>", one a line. Constants (constexpr, or const all through) and
# declarations of variables defined elsewhere (extern) are left out: they keep no state.
#   scripts/static-variables.sh <file.cpp>...    (from the top of the tree, whose folders the includes name)
# Needs clang++-14 (scripts/install-deps.sh tests).
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
command -v clang++-14 >/dev/null || { echo "$0 needs clang++-14: bash scripts/install-deps.sh tests" >&2; exit 2; }
status=0
for file in "$@"; do
  # The AST dump names a source file once, where its locations begin, so each line is read in the file of the
  # location last named; a node's depth is the length of the tree's prefix.
  dump=$(clang++-14 -std=c++20 -I"$top" -fsyntax-only -w -fno-color-diagnostics -Xclang -ast-dump "$file") ||
    { echo "$file: clang++-14 cannot read it" >&2; status=1; continue; }
  awk -v main="$file" '
    function scopeIsNamespaces(depth,    d) {
      for (d = 1; d < depth; ++d)
        if (kinds[d] != "NamespaceDecl" && kinds[d] != "LinkageSpecDecl") return 0
      return 1
    }
    {
      # Types are quoted, and the type of a lambda names a place that the dump does not count as a location.
      rest = $0
      gsub(/'\''[^'\'']*'\''/, "", rest)
      while (match(rest, /[^ <>,:]+:[0-9]+:[0-9]+/)) {
        named = substr(rest, RSTART, RLENGTH)
        sub(/:[0-9]+:[0-9]+$/, "", named)
        if (named != "line") at = named
        rest = substr(rest, RSTART + RLENGTH)
      }
      depth = match($0, /^[| `]*-/) ? RLENGTH / 2 : 0
      node = substr($0, depth * 2 + 1)
      kind = node
      sub(/ .*/, "", kind)
      kinds[depth] = kind
      if (kind != "VarDecl" || at != main) next
      # What the dump says of the declaration follows its quoted type.
      marks = node
      sub(/^.*'\''/, "", marks)
      if (!scopeIsNamespaces(depth) && marks !~ / (static|tls|tls_dynamic)( |$)/) next
      if (node ~ / (constexpr|extern)( |$)/) next
      quoted = node
      sub(/^[^'\'']*'\''/, "", quoted)
      type = quoted
      sub(/'\''.*/, "", type)
      if (type ~ /^const [^*&]*$/ || type ~ /\*[ ]?const( |\[|$)/) next
      name = node
      sub(/ '\''.*/, "", name)
      sub(/.* /, "", name)
      # A lambda'\''s body and a member defined outside its class are dumped twice.
      found = main ":" name " " type
      if (!(found in seen)) print found
      seen[found] = 1
    }' <<<"$dump"
done
exit "$status"
