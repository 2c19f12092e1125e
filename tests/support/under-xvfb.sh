#!/bin/sh
# Runs a test program on a virtual X server of its own (the xcb platform);
# without xvfb-run the test is skipped (77) with the reason.
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "skipped: xvfb-run is not installed (xvfb)"
    exit 77
fi
exec xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb "$@"
