#!/bin/sh
# Side by side: bench_text's BM_DrawCachedGlyphs (1,000 cached glyphs of DejaVu Sans at 12 points,
# GR_Text_Draw's CPU time) and LOVE 11.4 printing the same text with love.graphics.print (Debian
# package "love") under Xvfb, both on Mesa's software renderer. Run from the repository root after
# building.
set -e
build=${1:-build}
echo "== bench_text"
LIBGL_ALWAYS_SOFTWARE=1 "$build/bench/bench_text" --benchmark_filter='DrawCachedGlyphs' --benchmark_min_time=1
echo "== LOVE"
LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp} \
  xvfb-run -a -s "-screen 0 1280x720x24" love "$(dirname "$0")/love_text"
