#!/bin/sh
# Side by side: starting and fade-stopping voices with the pool full (bench_sound) and LOVE 11.4
# starting and stopping 128 sources per frame on OpenAL Soft's null backend (Debian package "love";
# run from the repository root after building; no display or sound card needed).
set -e
build=${1:-build}
echo "== bench_sound"
"$build/bench/bench_sound" --benchmark_min_time=0.5
echo "== LOVE"
XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp} ALSOFT_DRIVERS=null love "$(dirname "$0")/love_audio"
