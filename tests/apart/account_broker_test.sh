#!/usr/bin/env bash
# account_broker_test.sh <ctest> <build-dir> <quorvex-sim> <quorvex-account-broker> [<quorvex-bench>]
# The tests that start the simulator keep apart from a broker of the account: with a broker planted in the caller's
# window folder and every broker setting naming it (as on a machine where a maintainer of the tool bus has one
# running), the transcripts and the suites' tests that start the simulator still pass, and none of them joins it.
# The benchmark's window rows, run as a user runs them there, leave no client entry in that folder.
#   (registered with CTest as apart.account_broker)
set -uo pipefail
ctest=$1; build=$2; simulator=$3; account_broker=$4; bench=${5:-}
# The transcripts and tests that start the simulator, in every way the tests start it.
selection='^(e2e\.(assign_value|welcome_exit|tool_commands|end_of_input)|Ends/ProgramEndTest\..*|Requests/WindowMode\..*|SignalExchangeTest\..*)$'
patience=200  # tenths of a second; only reached when something is broken

scratch=$(mktemp -d)
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d /tmp/quorvex-windows-XXXXXX)
trap 'exec 3>&-; wait; rm -rf "$scratch" "$XDG_RUNTIME_DIR"' EXIT
windows=$XDG_RUNTIME_DIR/zyt3-windows-$(id -u)
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

mkfifo "$scratch/keep"
"$account_broker" < "$scratch/keep" > "$scratch/broker.txt" &
exec 3> "$scratch/keep"
for ((waited = 0; waited < patience; waited++)); do
  [ -s "$scratch/broker.txt" ] && break
  sleep 0.1
done
read -r pid port < "$scratch/broker.txt"
if ! [[ $pid =~ ^[0-9]+$ && $port =~ ^[0-9]+$ ]]; then
  echo "the account's broker did not start: $(cat "$scratch/broker.txt")" >&2
  exit 1
fi
export VELOPID=$pid zytvelopid=$pid VELOHOST=127.0.0.1 VELOPORT=$port
ls -A "$windows" > "$scratch/entries-before.txt"

# The broker is within reach: a simulator started by hand joins it.
by_hand=$(cd "$scratch" && timeout 60 "$simulator" < /dev/null)
if [[ $by_hand != *"Connected with the Velomux."* ]]; then
  fail "a simulator started by hand did not join the account's broker"
fi

if ! "$ctest" --test-dir "$build" -R "$selection" --output-on-failure > "$scratch/ctest.txt" 2>&1; then
  fail "tests that start the simulator fail beside the account's broker:"$'\n'"$(cat "$scratch/ctest.txt")"
elif ! grep -q "tests passed, 0 tests failed out of" "$scratch/ctest.txt"; then
  fail "no test matches $selection"
fi

if [ -n "$bench" ]; then
  if ! (cd "$scratch" && "$bench" --cases envwindow,idlewindow --transitions 2000 --floor 1000 > bench.txt 2>&1); then
    fail "the benchmark's window rows failed:"$'\n'"$(cat "$scratch/bench.txt")"
  fi
  ls -A "$windows" > "$scratch/entries-after.txt"
  if ! left=$(diff "$scratch/entries-before.txt" "$scratch/entries-after.txt"); then
    fail "the benchmark's window rows left entries in the caller's window folder:"$'\n'"$left"
  fi
fi

exec 3>&-
wait
joined=$(sed -n 's/^joined //p' "$scratch/broker.txt")
[ "$joined" = 1 ] || fail "the account's broker was asked to join $joined times, only by the simulator started by hand"
[ "$failures" = 0 ]
