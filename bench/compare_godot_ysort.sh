#!/bin/sh
# Side by side: BM_DepthChanges (10,000 instances whose depth follows -y every frame, moved between
# the layers of their depths) and Godot 3 with 10,000 sprites re-sorted by y under a YSort (Debian
# packages "godot3" and "xvfb"; the Godot program needs an X display, so it runs under xvfb-run).
# The Godot frame time includes drawing the sprites on the software renderer; the --plain run (the
# same sprites under a plain Node2D) is printed beside it so the sorting's own share shows as the
# difference. Run from the repository root after building.
set -e
build=${1:-build}
echo "== bench_rooms"
"$build/bench/bench_rooms" --benchmark_filter='DepthChanges|GetElementFromID'
echo "== Godot 3"
cd "$(dirname "$0")/godot_ysort"
for mode in "" --plain; do
  xvfb-run -a godot3 --no-window -s ysort.gd $mode 2>&1 | grep frame_ms
done
