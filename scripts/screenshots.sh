#!/usr/bin/env bash
# Renders the windows under Xvfb into docs/ (and the help's picture of the
# main window).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target make_screenshots
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb build/tests/make_screenshots docs
cp docs/main-window.png help/merlow/images/main-window.png
