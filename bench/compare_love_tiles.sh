#!/bin/sh
# Side by side: bench_tilemaps' BM_TilemapFrameGL (a 1000 x 1000 map of 16 x 16 tiles through a
# 1920 x 1080 view, about 8.3k tiles a frame, on the offscreen GL device) and the same scene in
# LOVE 11.4 (Debian package "love") under Xvfb, both on Mesa's software renderer. Run from the
# repository root after building.
set -e
build=${1:-build}
echo "== bench_tilemaps"
LIBGL_ALWAYS_SOFTWARE=1 "$build/bench/bench_tilemaps" --benchmark_filter=TilemapFrameGL --benchmark_min_time=2
echo "== LOVE"
LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp} \
  xvfb-run -a -s "-screen 0 1920x1080x24" love "$(dirname "$0")/love_tiles"
