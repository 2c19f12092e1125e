#!/usr/bin/env bash
# Builds the programs (no tests, no benchmarks), starts the module simulator
# on a pseudo-terminal and starts MERLOW on it, with settings of its own so
# that the user's stay untouched.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --preset program >/dev/null
cmake --build --preset program -j"$(nproc)"

bin="$PWD/build/bin"
coproc SIM { exec "$bin/tolvex-sim" --quiet; }
trap 'kill $SIM_PID 2>/dev/null || true' EXIT
read -r device <&"${SIM[0]}"
echo "module simulator on $device"

config="$PWD/build/demo-config"
mkdir -p "$config/Dalmo"
cat > "$config/Dalmo/MerLow.conf" <<INI
[RS232]
comport=$device
INI
XDG_CONFIG_HOME="$config" "$bin/merlow" "$@"
