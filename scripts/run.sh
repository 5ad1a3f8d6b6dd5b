#!/usr/bin/env bash
# Builds the simulator and starts it; arguments are passed on to it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-deps.sh"
bash "$top/scripts/build.sh" "$top/build" >/dev/null
exec "$top/build/app/quorvex-sim" "$@"
