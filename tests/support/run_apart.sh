#!/usr/bin/env bash
# run_apart.sh <command> [<argument>...]
# Runs the command apart from the account's brokers, as every test that starts the simulator runs (the test suites
# do the same in tests/support/apart_from_account.cpp): with a window folder of its own, below XDG_RUNTIME_DIR,
# where the window transport keeps its entries, and none of the caller's broker settings. The command may set
# them itself. Every program in it leaves the bus in order, its window entries with it: an entry still in the
# folder when the command ends is named and fails the run. The folder is removed afterwards.
set -u
folder=$(mktemp -d /tmp/quorvex-windows-XXXXXX) || exit 125
trap 'rm -rf "$folder"' EXIT
XDG_RUNTIME_DIR=$folder env -u VELOPID -u zytvelopid -u VELOHOST -u VELOPORT -u VELODEBUG "$@"
status=$?
left=$(find "$folder" -mindepth 2)
if [ -n "$left" ]; then
  echo "window entries left behind:" >&2
  echo "$left" >&2
  [ "$status" = 0 ] && status=1
fi
exit "$status"
