#!/usr/bin/env bash
# Builds, starts the module simulator on a pseudo-terminal and shows live
# readings from it.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)"

bin=build/bin
coproc SIM { exec "$bin/tolvex-sim" --quiet; }
trap 'kill $SIM_PID 2>/dev/null || true' EXIT
read -r device <&"${SIM[0]}"
echo "module simulator on $device (Ctrl+C to stop)"
"$bin/merlowctl" make build/demo.fwd 0:0 100:10 200:25 300:45 400:70 500:100 600:135 >/dev/null
"$bin/merlowctl" monitor "$device" --fwd build/demo.fwd --ref build/demo.fwd "$@"
