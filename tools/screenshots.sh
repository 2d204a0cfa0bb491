#!/usr/bin/env bash
# Retakes the pictures shown in the README: docs/main-window.png, docs/names-dialog.png and
# docs/demo.png. Needs xvfb, xauth, xdotool and imagemagick.
#   tools/screenshots.sh [build dir]     (default: build; build the connector and tools first)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=$(cd "${1:-build}" && pwd)
program="$build_dir/app/mondrel-connector"
statsim="$build_dir/tools/statsim/mondrel-statsim"
boardview="$build_dir/tools/boardview/mondrel-boardview"
for needed in "$program" "$statsim" "$boardview"; do
    [ -x "$needed" ] || { echo "no $needed; build it first" >&2; exit 1; }
done

# Run on a virtual screen of its own, whatever display there is.
if [ -z "${SCREENSHOTS_ON_XVFB:-}" ]; then
    SCREENSHOTS_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi

# A copy in a scratch folder, so that the settings file it writes at close stays out of
# the build folder; without a settings file the window shows the defaults.
scratch=$(mktemp -d)
connector=""
started=()
cleanup() {
    if [ -n "$connector" ]; then kill "$connector" 2>/dev/null || true; fi
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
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

kill "$connector"
wait "$connector" 2>/dev/null || true
connector=""

# docs/demo.png: the demo's two windows side by side, as tools/demo/demo.sh wires them, in
# the scratch folder. The board gets its link as a relative path, and its status line shows
# the link as given: no path of this machine appears in the picture.
demo="$scratch/demo"
mkdir "$demo"
cp "$program" "$demo/"
"$statsim" --listen 127.0.0.1:0 --seed 1 --step-ms 300 --steps-per-quarter 40 \
    2>"$demo/statsim.log" &
started+=($!)
for _ in $(seq 100); do grep -q "lauscht auf" "$demo/statsim.log" && break; sleep 0.1; done
port=$(sed -n 's/.*lauscht auf 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$demo/statsim.log" | head -n1)
(cd "$demo" && exec "$boardview" --link board --position 600,30) >"$demo/boardview.log" 2>&1 &
started+=($!)
for _ in $(seq 100); do [ -L "$demo/board" ] && break; sleep 0.1; done
cat >"$demo/Lisquor.ini" <<INI
[connections]
hub=127.0.0.1
port=$port
com=0
interval=0
autoconnect=1
[dialog]
x=10
y=30
[ports]
COM1=$demo/board
INI
(cd "$demo" && exec ./mondrel-connector) &
connector=$!
timeout 20 xdotool search --sync --onlyvisible --name "^Mondrel Connector" >/dev/null
# Let a quarter and a half of the game reach the board.
sleep 18
import -window root -crop 1252x584+0+20 +repage docs/demo.png

echo "docs/main-window.png, docs/names-dialog.png and docs/demo.png retaken"
