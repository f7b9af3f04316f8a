#!/bin/sh
# Side by side, both on Mesa's software renderer, LOVE 11.4 from the Debian package "love" (installed
# with apt-get when missing, as is Xvfb from "xvfb"). Run from the repository root after building;
# the second argument, when given, lists the bunnymark's N values (default "0 1000 10000 50000").
# 1. bench_sprites' BM_SpriteFrameGL (10,000 alpha-blended 32 x 32 sprites a 1280 x 720 frame on the
#    offscreen GL device) and the same scene in bench/love_sprites under Xvfb.
# 2. The bunnymark in a 1280 x 720 window under one Xvfb server: bench_sprites' BM_BunnymarkWindow
#    (the runner on a data file of N instances with a step event and the default draw) and
#    bench/love_bunnies (the same motion and picture, one love.graphics.draw per bunny), turn about
#    for N = 0, 1,000, 10,000 and 50,000; each prints ms per frame, best of 6 runs of 100 frames.
set -e
build=${1:-build}
counts=${2:-0 1000 10000 50000}
here=$(dirname "$0")
if ! command -v love >/dev/null || ! command -v xvfb-run >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq love xvfb xauth >/dev/null
fi
export LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp}
echo "== bench_sprites (offscreen)"
"$build/bench/bench_sprites" --benchmark_filter=SpriteFrameGL --benchmark_min_time=2
echo "== LOVE"
xvfb-run -a -s "-screen 0 1280x720x24" love "$here/love_sprites"
echo "== bunnymark in a window: ours, then LOVE, for each N (load: $(cut -d' ' -f1-3 /proc/loadavg))"
xvfb-run -a -s "-screen 0 1280x720x24" sh -c '
  for n in $3; do
    "$1/bench/bench_sprites" --benchmark_filter="BunnymarkWindow/$n/" 2>/dev/null | grep "^ours"
    love "$2/love_bunnies" $n | grep "^LOVE"
  done' sh "$build" "$here" "$counts"
echo "(load after: $(cut -d' ' -f1-3 /proc/loadavg))"
