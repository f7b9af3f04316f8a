#!/bin/sh
# Side by side: Tremor decoding the 60 s 44.1 kHz stereo fixture in this runtime (bench_stream, one
# thread) and oggdec (Debian package "vorbis-tools") decoding the same file to nothing; then the 32
# streamed voices on two cores. Run from the repository root after building.
set -e
build=${1:-build}
file="$build/fixtures/ogg/long60.ogg"
echo "== bench_stream: decode"
"$build/bench/bench_stream" --benchmark_filter=TremorDecode
echo "== oggdec (best of 5)"
best=0
for i in 1 2 3 4 5; do
    start=$(date +%s%N)
    oggdec -Q -o /dev/null "$file"
    t=$(( $(date +%s%N) - start ))
    if [ "$best" -eq 0 ] || [ "$t" -lt "$best" ]; then best=$t; fi
done
echo "oggdec: $(( best / 1000000 )) ms for 60 s of sound, $(( 60000000000 / best )) x real time"
echo "== bench_stream: 32 streamed voices on 2 cores"
taskset -c 0,1 "$build/bench/bench_stream" --benchmark_filter=StreamedVoices32
