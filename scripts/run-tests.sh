#!/usr/bin/env bash
# Builds and runs every test: once in the normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds the Debian
# package and checks it installed (scripts/package-check.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1

for preset in default sanitize; do
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j"$(nproc)"
    ctest --preset "$preset" -j"$(nproc)"
done

bash scripts/package-check.sh
