#!/usr/bin/env bash
# Builds and runs every test with AddressSanitizer and
# UndefinedBehaviorSanitizer, every file compiled on its own (so that a file
# missing an #include fails); then builds the programs as released, the
# Debian package from them, and checks it installed (scripts/package-check.sh),
# which runs the released program against the module simulator. Installs
# the packages the tests need first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --tests

export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
export ASAN_OPTIONS=detect_leaks=0
export UBSAN_OPTIONS=print_stacktrace=1

cmake --preset sanitize
cmake --build --preset sanitize -j"$(nproc)"
ctest --preset sanitize -j"$(nproc)"

# Root may open what ordinary users may not (a port left in exclusive use, a
# device without rights): as root, the port tests run once more as a user
# of their own.
if [ "$(id -u)" -eq 0 ]; then
    bash scripts/run-as-test-user.sh build-sanitize/tests/test_link
    bash scripts/run-as-test-user.sh build-sanitize/tests/test_tools --gtest_filter='StopSignals.*'
fi

cmake --preset program
bash scripts/package-check.sh
