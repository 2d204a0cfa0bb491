#!/usr/bin/env bash
# Retakes the two window pictures shown in the README: docs/main-window.png and
# docs/names-dialog.png. Needs xvfb, xauth, xdotool and imagemagick.
#   tools/screenshots.sh [build dir]     (default: build; build the connector first)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build}
program="$build_dir/app/mondrel-connector"
[ -x "$program" ] || { echo "no connector at $program; build it first" >&2; exit 1; }

# Run on a virtual screen of its own, whatever display there is.
if [ -z "${SCREENSHOTS_ON_XVFB:-}" ]; then
    SCREENSHOTS_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

# A copy in a scratch folder, so that the settings file it writes at close stays out of
# the build folder; without a settings file the window shows the defaults.
scratch=$(mktemp -d)
connector=""
cleanup() {
    if [ -n "$connector" ]; then kill "$connector" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT
cp "$program" "$scratch/"

unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS
(cd "$scratch" && exec ./mondrel-connector) &
connector=$!

main_window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Mondrel Connector" | head -n1)
sleep 1
import -window "$main_window" docs/main-window.png

# The settings button sits at (250, 72), 25 x 25, in the main window.
xdotool mousemove --window "$main_window" 262 84 click 1
dialog=$(timeout 20 xdotool search --sync --onlyvisible --name "^Einstellungen$" | head -n1)
sleep 1
import -window "$dialog" docs/names-dialog.png

echo "docs/main-window.png and docs/names-dialog.png retaken"
