#!/usr/bin/env bash
# Renders the windows under Xvfb into docs/, and the pictures the help shows
# into help/merlow/images/ (rebuild to compile them into the help file).
#
# The windows run from an installed layout (cmake --install) with a fresh
# home, so every path they show is one a user would see, never the build
# folder's. Run as root, in a mount namespace of its own, the installed files
# are laid over /usr and the home is /home/technician: the windows show
# /usr/share/merlow/... as after installing the package. Nothing outside that
# namespace changes. Without root the installed layout stays in a temporary
# folder, whose path then shows.
#   bash scripts/screenshots.sh
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

cmake --preset default >/dev/null
cmake --build --preset default -j"$(nproc)" --target merlow merlowctl tolvex-sim refmeter-sim \
    merlow_help_files merlow_caldata merlow_packaging_files make_screenshots

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# DESTDIR keeps the machine-wide file meant for /etc inside the copy too.
DESTDIR=$work/root cmake --install build --prefix /usr >/dev/null
# Beside the installed programs, the renderer finds the installed data as they do.
install -m 755 build/tests/make_screenshots "$work/root/usr/bin/"
mkdir -p "$work/shots" "$work/run"
chmod 700 "$work/run"

shoot() { # HOME BINDIR
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        env QT_QPA_PLATFORM=xcb HOME="$1" XDG_RUNTIME_DIR="$work/run" "$2/make_screenshots" "$work/shots"
}
export -f shoot
export work repo

if [ "$(id -u)" = 0 ] && unshare -m --propagation private true 2>/dev/null; then
    mkdir -p "$work/home-upper" "$work/home-work"
    unshare -m --propagation private bash -euc '
        r=$work/root/usr
        mount -t overlay overlay -o "lowerdir=$r/bin:/usr/bin" /usr/bin
        mount -t overlay overlay -o "lowerdir=$r/share:/usr/share" /usr/share
        # A /home of technician alone; where the build itself is under
        # /home, the real one stays visible beneath.
        case $repo/ in
        /home/*) mount -t overlay overlay -o "lowerdir=/home,upperdir=$work/home-upper,workdir=$work/home-work" /home ;;
        *) mount -t tmpfs tmpfs /home ;;
        esac
        mkdir /home/technician
        shoot /home/technician /usr/bin'
else
    echo "screenshots: not root or no mount namespace: the windows show a temporary folder" >&2
    mkdir -p "$work/home/technician"
    shoot "$work/home/technician" "$work/root/usr/bin"
fi

cp "$work"/shots/*.png "$repo/docs/"
for picture in main-window main-window-alarm alarm-setup history main-window-log replay publish-dialog \
               reference-meter; do
    cp "$repo/docs/$picture.png" "$repo/help/merlow/images/$picture.png"
done
