#!/bin/sh
# Side by side, both on Mesa's software renderer: bench_cards' BM_CardsDraw/15 on the offscreen GL
# device (15 cards, each rendered again into its 605 x 858 surface and drawn, waited for by a pixel
# read) and LOVE 11.4 (Debian package "love") doing the same canvases, sprites and wrapped text in a
# 1920 x 1080 window under Xvfb (Debian "xvfb"). Run from the repository root after building.
set -e
build=${1:-build}
export LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp}
echo "== bench_cards gl (load: $(cut -d' ' -f1-3 /proc/loadavg))"
"$build/bench/bench_cards" gl --benchmark_filter=CardsDraw --benchmark_min_time=2 2>/dev/null | grep '^BM_'
echo "== LOVE"
xvfb-run -a -s "-screen 0 1920x1080x24" love "$(dirname "$0")/love_cards"
