#!/usr/bin/env bash
# run_transcript.sh <simulator> <e2e-dir> <case>
# Feeds <case>.cmd to the simulator on standard input, in a scratch directory
# holding a copy of <case>.dir when it exists, with the arguments of <case>.args,
# and compares standard output with <case>.expected and the exit code with
# <case>.exit (0 when absent). <case>.env holds NAME=value lines set for the run.
# Files named in <case>.files are compared too:
# each line "produced-file expected-file".
# With QUORVEX_UPDATE_GOLDEN=1 a differing output is written beside what it was compared with, as
# <case>.expected.new and <expected-file>.new, for review; the run still fails.
set -u
sim=$1; dir=$2; case=$3
apart=$(cd "$(dirname "$0")/../support" && pwd)/run_apart.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -d "$dir/$case.dir" ] && cp -r "$dir/$case.dir/." "$work/"
args=()
[ -f "$dir/$case.args" ] && read -r -a args < "$dir/$case.args"
env_settings=()
if [ -f "$dir/$case.env" ]; then
  while IFS= read -r line; do [ -n "$line" ] && env_settings+=("$line"); done < "$dir/$case.env"
fi
expected_exit=0
[ -f "$dir/$case.exit" ] && expected_exit=$(cat "$dir/$case.exit")
(cd "$work" && "$apart" env "${env_settings[@]}" timeout 60 "$sim" "${args[@]}" < "$dir/$case.cmd" > "$work/.stdout" 2> "$work/.stderr")
status=$?
failed=0
# keep_new <produced> <golden>: the produced file beside the golden one, in the refresh mode.
keep_new() {
  [ "${QUORVEX_UPDATE_GOLDEN:-}" = 1 ] && cp "$1" "$2.new"
  return 0
}
if ! diff -u "$dir/$case.expected" "$work/.stdout"; then failed=1; keep_new "$work/.stdout" "$dir/$case.expected"; fi
if [ "$status" != "$expected_exit" ]; then
  echo "exit code $status, expected $expected_exit"; cat "$work/.stderr"; failed=1
fi
if [ -f "$dir/$case.files" ]; then
  while read -r produced wanted; do
    [ -z "$produced" ] && continue
    if ! diff -u "$dir/$wanted" "$work/$produced"; then failed=1; keep_new "$work/$produced" "$dir/$wanted"; fi
  done < "$dir/$case.files"
fi
exit $failed
