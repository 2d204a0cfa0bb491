#!/usr/bin/env bash
# Retakes docs/overlay.png, the overlay's picture in the README, from the browser test: the page
# in headless Chromium, fed by the real connector, after the test's game moment (the home team
# at its fifth team foul, a guest on court with five fouls). Needs chromium.
#   tools/overlay_screenshot.sh [build dir]   (default: build; build test_event_loop first)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=$(cd "${1:-build}" && pwd)
test_program="$build_dir/tests/test_event_loop"
[ -x "$test_program" ] || { echo "no $test_program; build it first" >&2; exit 1; }

picture=$(mktemp --suffix=.png)
trap 'rm -f "$picture"' EXIT
MONDREL_OVERLAY_PICTURE="$picture" QT_QPA_PLATFORM=offscreen "$test_program" \
    --gtest_filter='OverlayInBrowser.ShowsTheGameAndEachChangeWithinAPollWithoutReloading'
if [ ! -s "$picture" ]; then
    echo "the test wrote no picture (skipped? see above)" >&2
    exit 1
fi
install -m 644 "$picture" docs/overlay.png
echo "docs/overlay.png retaken"
