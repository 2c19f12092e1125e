#!/usr/bin/env bash
# Builds and runs every test: once in the normal build, once with
# AddressSanitizer and UndefinedBehaviorSanitizer; then builds the Debian
# package and checks it installed (scripts/package-check.sh). Installs the
# packages the tests need first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --tests

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1

# Each program and library file compiled on its own, without the shared
# headers the builds precompile: a missing #include fails here, first. Syntax only,
# with clang, which parses Qt's headers faster than g++.
cmake --preset includes
cmake --build --preset includes -j"$(nproc)"

for preset in default sanitize; do
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j"$(nproc)"
    ctest --preset "$preset" -j"$(nproc)"
done

# Root may open what ordinary users may not (a port left in exclusive use, a
# device without rights): as root, the port tests run once more as a user
# of their own.
if [ "$(id -u)" -eq 0 ]; then
    bash scripts/run-as-test-user.sh build/tests/test_link
    bash scripts/run-as-test-user.sh build/tests/test_tools --gtest_filter='StopSignals.*'
fi

bash scripts/package-check.sh
