#!/bin/sh
# Side by side: BM_WeaponsStep (four players with 24 weapons, 300 chasers, 150 projectiles of which
# 40 release the enemies' hit lists, per battle step) and Godot 3 with 300 chasing kinematic bodies
# and 150 areas, 40 of them following what overlaps them (Debian packages "godot3" and "xvfb"; the
# Godot program needs an X display, so it runs under xvfb-run). Run from the repository root after
# building.
set -e
build=${1:-build}
echo "== bench_battle"
"$build/bench/bench_battle" --benchmark_filter='WeaponsStep' | grep -v '^anim_index\|^Ataque\|^Projetil\|^Tiro\|^_n_proj'
echo "== Godot 3"
cd "$(dirname "$0")/godot_weapons"
xvfb-run -a godot3 --no-window -s weapons.gd 2>&1 | grep frame_ms
