#!/usr/bin/env bash
# Runs a test program as "merlow-test", an ordinary user made for the purpose
# (root only):  bash scripts/run-as-test-user.sh PROGRAM [ARGS]...
# The program runs from a copy in a folder of its own, so the build folder
# need not be open to that user.
set -euo pipefail
user=merlow-test
id "$user" >/dev/null 2>&1 ||
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin "$user"

program="$1"
shift
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
install -m 755 "$program" "$work/"
install -d -m 700 -o "$user" -g "$user" "$work/home" "$work/run"
setpriv --reuid="$user" --regid="$user" --init-groups --reset-env \
    env HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$work/$(basename "$program")" "$@"
