#!/usr/bin/env bash
# A game without hardware: the simulated statistics server plays a game, the virtual
# scoreboard reads a pseudo-terminal, and a copy of the connector in demo-run/ joins them
# through its own Lisquor.ini. Closing the connector ends the demo and what it started.
#
#   tools/demo/demo.sh [--network] <build-dir>
#
# With --network the virtual scoreboard stands behind a serial device server instead: it
# listens on a free loopback port and the connector's COM1 is tcp://127.0.0.1:PORT.
# DEMO_SEED (1), DEMO_STEP_MS (700) and DEMO_STEPS_PER_QUARTER (40) pace the game;
# DEMO_RUN_DIR (demo-run/ in the source tree) is where the copy runs and its logs land.
# The connector's feed for the stream is on: the overlay's address is printed at the start
# (port DEMO_FEED_PORT, 8765, or the next free one above it).
# Without a display the connector runs invisibly and the board is drawn in this terminal;
# Ctrl+C ends the demo then.
set -euo pipefail

network=false
if [ "${1:-}" = "--network" ]; then
    network=true
    shift
fi
if [ $# -ne 1 ] || [ ! -d "$1" ]; then
    echo "Aufruf: tools/demo/demo.sh [--network] <Build-Ordner>" >&2
    exit 2
fi
BUILD_DIR=$(cd "$1" && pwd)
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
RUN_DIR="${DEMO_RUN_DIR:-$ROOT/demo-run}"
STATSIM="$BUILD_DIR/tools/statsim/mondrel-statsim"
BOARDVIEW="$BUILD_DIR/tools/boardview/mondrel-boardview"
CONNECTOR="$BUILD_DIR/app/mondrel-connector"
for program in "$STATSIM" "$BOARDVIEW" "$CONNECTOR"; do
    if [ ! -x "$program" ]; then
        echo "$program fehlt: erst bauen (./dev build)" >&2
        exit 1
    fi
done

started=()
cleanup() {
    trap - EXIT INT TERM
    for pid in "${started[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${started[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits up to 10 s for a condition, checking the process it depends on is still alive.
wait_for() {
    local what=$1 pid=$2 log=$3
    shift 3
    for _ in $(seq 100); do
        if "$@"; then return 0; fi
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "$what ist nicht gestartet:" >&2
            cat "$log" >&2
            exit 1
        fi
        sleep 0.1
    done
    echo "$what meldet sich nicht; siehe $log" >&2
    exit 1
}

mkdir -p "$RUN_DIR"
rm -f "$RUN_DIR/Lisquor.ini" "$RUN_DIR/board"

"$STATSIM" --listen 127.0.0.1:0 --seed "${DEMO_SEED:-1}" --step-ms "${DEMO_STEP_MS:-700}" \
    --steps-per-quarter "${DEMO_STEPS_PER_QUARTER:-40}" 2>"$RUN_DIR/statsim.log" &
started+=($!)
wait_for "Der Simulator" "$!" "$RUN_DIR/statsim.log" grep -q "lauscht auf" "$RUN_DIR/statsim.log"
PORT=$(sed -n 's/.*lauscht auf 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$RUN_DIR/statsim.log" | head -n1)

headless=false
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    headless=true
fi

board_log="$RUN_DIR/boardview.log"
if $network; then
    # The board names its free port on stderr, also in text mode.
    board_input=(--listen 127.0.0.1:0)
    board_ready() { grep -q "lauscht auf" "$board_log"; }
else
    board_input=(--link "$RUN_DIR/board")
    board_ready() { test -L "$RUN_DIR/board"; }
fi
: >"$board_log"
if $headless; then
    "$BOARDVIEW" --text "${board_input[@]}" </dev/null 2>"$board_log" &
else
    "$BOARDVIEW" "${board_input[@]}" --position 600,30 >"$board_log" 2>&1 &
fi
started+=($!)
wait_for "Die Anzeigetafel" "$!" "$board_log" board_ready
if $network; then
    BOARD=$(sed -n 's/.*lauscht auf \(tcp:\/\/[0-9.:]*\).*/\1/p' "$board_log" | head -n1)
else
    BOARD="$RUN_DIR/board"
fi

# The feed's port: the one asked for, or the next that nobody listens on.
port_taken() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
FEED_PORT=${DEMO_FEED_PORT:-8765}
for _ in $(seq 20); do
    port_taken "$FEED_PORT" || break
    FEED_PORT=$((FEED_PORT + 1))
done

# The connector reads Lisquor.ini beside its own program file, hence the copy.
cp -f "$CONNECTOR" "$RUN_DIR/mondrel-connector"
cat >"$RUN_DIR/Lisquor.ini" <<INI
[connections]
hub=127.0.0.1
port=$PORT
com=0
interval=0
xml=0
autoconnect=1
[settings]
names=0
[dialog]
x=10
y=30
[ports]
COM1=$BOARD
[feed]
port=$FEED_PORT
INI

echo "Simulator auf 127.0.0.1:$PORT, Anzeigetafel an $BOARD; Protokolle in $RUN_DIR"
echo "Einblendung für den Stream: http://127.0.0.1:$FEED_PORT/overlay (Übersicht: http://127.0.0.1:$FEED_PORT/)"
cd "$RUN_DIR"
if $headless; then
    QT_QPA_PLATFORM=offscreen ./mondrel-connector >connector.log 2>&1 &
    started+=($!)
    echo "Kein Bildschirm: der Connector läuft unsichtbar. Ende mit Strg+C."
    wait "${started[1]}"
else
    ./mondrel-connector >connector.log 2>&1 &
    connector=$!
    started+=("$connector")
    echo "Ende: Connector-Fenster schließen."
    wait "$connector" || true
fi
