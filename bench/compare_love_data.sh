#!/bin/sh
# Side by side: the buffer transforms of bench_buffers and LOVE 11.4's love.data on the same
# megabyte (Debian package "love"; run from the repository root after building, no display needed).
set -e
build=${1:-build}
echo "== bench_buffers"
"$build/bench/bench_buffers" --benchmark_filter='Md5|Sha1|Base64|Compress|Decompress' --benchmark_min_time=0.5
echo "== LOVE"
XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp} love "$(dirname "$0")/love_data"
