#!/bin/sh
# Side by side: bench_sprites' BM_SpriteFrameGL (10,000 alpha-blended 32 x 32 sprites a 1280 x 720
# frame on the offscreen GL device) and the same scene in LOVE 11.4 (Debian package "love") under
# Xvfb, both on Mesa's software renderer. Run from the repository root after building.
set -e
build=${1:-build}
echo "== bench_sprites"
LIBGL_ALWAYS_SOFTWARE=1 "$build/bench/bench_sprites" --benchmark_filter=SpriteFrameGL --benchmark_min_time=2
echo "== LOVE"
LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp} \
  xvfb-run -a -s "-screen 0 1280x720x24" love "$(dirname "$0")/love_sprites"
