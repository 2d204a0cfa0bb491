#!/usr/bin/env bash
# Retakes docs/health.png: the connector in a running game (simulator and virtual board),
# with the health badge on the window icon in its title bar and the connect button's
# tooltip showing. Needs xvfb, xauth, xdotool, imagemagick and openbox (a window manager,
# so that there is a title bar with the icon).
#   tools/health_screenshot.sh [build dir]     (default: build; build everything first)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=$(cd "${1:-build}" && pwd)
for program in app/mondrel-connector tools/statsim/mondrel-statsim tools/boardview/mondrel-boardview; do
    [ -x "$build_dir/$program" ] || { echo "no $program in $build_dir; build it first" >&2; exit 1; }
done

if [ -z "${SCREENSHOTS_ON_XVFB:-}" ]; then
    SCREENSHOTS_ON_XVFB=1 exec xvfb-run -a -s "-screen 0 1024x600x24" "$0" "$build_dir"
fi

scratch=$(mktemp -d)
started=()
cleanup() {
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT
unset QT_QPA_PLATFORM QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS

openbox >/dev/null 2>&1 &
started+=($!)
"$build_dir/tools/statsim/mondrel-statsim" --listen 127.0.0.1:0 --step-ms 400 2>"$scratch/statsim.log" &
started+=($!)
"$build_dir/tools/boardview/mondrel-boardview" --text --link "$scratch/board" >/dev/null 2>&1 &
board=$!
started+=("$board")
for _ in $(seq 50); do
    grep -q "lauscht auf" "$scratch/statsim.log" && [ -L "$scratch/board" ] && break
    sleep 0.1
done
port=$(sed -n 's/.*lauscht auf 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$scratch/statsim.log" | head -n1)

cp "$build_dir/app/mondrel-connector" "$scratch/"
cat >"$scratch/Lisquor.ini" <<INI
[connections]
hub=127.0.0.1
port=$port
com=0
autoconnect=1
[dialog]
x=40
y=40
[ports]
COM1=$scratch/board
INI
(cd "$scratch" && exec ./mondrel-connector) &
started+=($!)

window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Mondrel Connector" | head -n1)
sleep 4 # a few polls, so that the tooltip has something to say
# The connect button sits at (14, 72), 110 x 25, in the window.
xdotool mousemove --window "$window" 60 84
sleep 3
import -window root -crop 620x190+20+10 +repage "$scratch/ok.png"

# The board goes away: the badge turns red and the port list's tooltip says since when.
kill "$board"
sleep 3
# The port list sits at (327, 30), 100 x 22, in the window.
xdotool mousemove --window "$window" 370 41
sleep 3
import -window root -crop 620x190+20+10 +repage "$scratch/failing.png"
convert "$scratch/ok.png" "$scratch/failing.png" -append docs/health.png
echo "docs/health.png retaken"
