#!/usr/bin/env bash
# Builds the Debian package and checks it as a user would meet it: lintian,
# the desktop entry and the AppStream metainfo validated (errors fail, warnings
# are listed), then the package unpacked into a fresh, read-only root and run
# from there with a fresh HOME: merlowctl shows a default calibration, and the
# program, offscreen against the module simulator, reaches its first
# "Vantor data ok" and builds a summary (written to its temporary file, read
# into the summary editor, which removes the file). Nothing may be written into the
# installed files; the temporary folder must appear in the user's cache.
#   bash scripts/package-check.sh        (after the default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build

cmake --build "$build" -j"$(nproc)"
work=$(mktemp -d)
sim_pid=""
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    chmod -R u+w "$work" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "package-check: $*" >&2; exit 1; }

# Errors fail; warnings and notes are shown.
only_warnings() { # tool output file
    sed -n '/^E: /p; /^W: /p' "$2" | sed "s/^/$1: /"
    ! grep -q '^E: ' "$2"
}

(cd "$build" && cpack -G DEB -B "$work/pkg" > "$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/pkg/merlow_*.deb)
echo "package: $(basename "$deb")"

lintian --no-tag-display-limit "$deb" > "$work/lintian.log" 2>&1 || true
only_warnings lintian "$work/lintian.log" || fail "lintian reports errors"

root=$work/root
dpkg -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/merlow.desktop" || fail "desktop entry invalid"
appstreamcli validate --no-net "$root/usr/share/metainfo/merlow.metainfo.xml" > "$work/appstream.log" 2>&1 || true
only_warnings appstream "$work/appstream.log" || { cat "$work/appstream.log"; fail "metainfo invalid"; }
for f in usr/bin/merlow usr/bin/merlowctl usr/bin/tolvex-sim usr/bin/refmeter-sim usr/share/merlow/Merlow.chm \
         usr/share/merlow/Dazezira.chm usr/share/merlow/Caldata/Dalmo_default.fwd \
         usr/share/merlow/Caldata/Dalmo_default.ref usr/share/man/man1/merlowctl.1.gz \
         usr/share/icons/hicolor/scalable/apps/merlow.svg usr/share/icons/hicolor/48x48/apps/merlow.png \
         usr/share/icons/hicolor/128x128/apps/merlow.png usr/share/bash-completion/completions/merlowctl \
         usr/share/doc/merlow/copyright; do
    [ -e "$root/$f" ] || fail "$f is not in the package"
done

# The installed files, read only; the user's folders, fresh.
chmod -R a-w "$root"
(cd "$root" && find . -printf '%p %s %T@\n' | sort) > "$work/before"
home=$work/home
mkdir -p "$home" "$work/run"
chmod 700 "$work/run"
run() { env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/run" "$@"; }
bin=$root/usr/bin

version=$(run "$bin/merlowctl" --version)
[ "$version" = "merlowctl $(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")" ] ||
    fail "merlowctl --version says: $version"
run "$bin/merlowctl" show "$root/usr/share/merlow/Caldata/Dalmo_default.fwd" | grep -q '"Default forward calibration' ||
    fail "merlowctl does not show the default calibration"
run "$bin/merlowctl" settings | grep -q "\"$root/usr/share/merlow/Caldata/Dalmo_default.ref\"" ||
    fail "a fresh install does not default to the installed calibrations"

coproc SIM { exec env -i PATH=/usr/bin:/bin "$bin/tolvex-sim" --quiet; }
sim_pid=$SIM_PID
read -r device <&"${SIM[0]}"
mkdir -p "$home/.config/Dalmo"
printf '[RS232]\ncomport=%s\n' "$device" > "$home/.config/Dalmo/MerLow.conf"
run QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH="$build/tests/plugins" QT_STYLE_OVERRIDE=probe \
    timeout 60 "$bin/merlow" > "$work/merlow.out" 2> "$work/merlow.err" || true
cat "$work/merlow.out"
grep -qx 'probe: Vantor data ok' "$work/merlow.out" || { cat "$work/merlow.err"; fail "no \"Vantor data ok\""; }
grep -q '^probe: summary MERLOW calibration summary' "$work/merlow.out" || { cat "$work/merlow.err"; fail "no summary"; }

temp=$home/.cache/merlow/Temp
[ -d "$temp" ] || fail "no temporary folder in the cache folder ($temp)"
(cd "$root" && find . -printf '%p %s %T@\n' | sort) > "$work/after"
diff "$work/before" "$work/after" || fail "something was written into the installed files"
echo "package-check: all good"
