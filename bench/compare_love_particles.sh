#!/bin/sh
# Side by side: bench_particles (50,000 shape particles from one stream emitter in the steady state:
# the update, and the vertices into the batch on the null device) and the same scene in a LOVE 11.4
# ParticleSystem (Debian package "love") under Xvfb on Mesa's software renderer, its update and its
# draw call timed apart. Run from the repository root after building.
set -e
build=${1:-build}
echo "== bench_particles"
"$build/bench/bench_particles" --benchmark_min_time=1
echo "== LOVE"
LIBGL_ALWAYS_SOFTWARE=1 XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp} \
  xvfb-run -a -s "-screen 0 1280x720x24" love "$(dirname "$0")/love_particles"
