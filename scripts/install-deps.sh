#!/usr/bin/env bash
# Installs the Debian packages that building and running the program and the
# module simulator need, and dpkg-dev to make their Debian package:
#   bash scripts/install-deps.sh            the program (scripts/run-program.sh)
#   bash scripts/install-deps.sh --tests    also the tests, benchmarks and the
#                                           package check (scripts/run-tests.sh
#                                           asks for these itself)
# Idempotent: packages already present are left as they are.
set -euo pipefail

program=(
    cmake g++ make ninja-build lld pkg-config
    qt6-base-dev qt6-serialport-dev qt6-charts-dev libgl-dev
    libchm-dev fp-utils
    libcurl4-openssl-dev libssl-dev qtkeychain-qt6-dev libmosquitto-dev libcups2-dev libhamlib-dev
    fonts-liberation2 libqt6svg6
    scdoc librsvg2-bin dpkg-dev
)
tests=(
    libgtest-dev libgmock-dev libbenchmark-dev
    python3-pyftpdlib openssl mosquitto mosquitto-clients libhamlib-utils
    xvfb xauth openbox imagemagick
    libreoffice-writer-nogui poppler-utils cups-daemon cups-client
    desktop-file-utils appstream lintian clang
)

packages=("${program[@]}")
case "${1:-}" in
    "") ;;
    --tests) packages+=("${tests[@]}") ;;
    *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get install -y "${missing[@]}" || { $sudo apt-get update && $sudo apt-get install -y "${missing[@]}"; }
fi
