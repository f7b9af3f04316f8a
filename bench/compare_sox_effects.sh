#!/bin/sh
# Side by side: the engine effects (bench_audiofx's BM_File) and sox 14.4 (Debian package "sox") on
# the same 60 s stereo 32-bit float file, each to no output: sox writes to its null device (-n), the
# engine processes the file in memory in 1024-frame blocks. Effects paired up:
#   equalizer 1000 Hz, q 2, +12 dB   <-> PeakEQ (freq 1000, q 2, gain 3.98)
#   echo 0.5 0.5 250 0.5             <-> Delay (0.25 s, feedback 0, mix 0.5)
#   reverb 50 50 50                  <-> Reverb1 (size 0.5, damp 0.5, mix 0.5)
#   compand 0.02,0.1 -18,-18,0,-13.5 <-> Compressor (threshold -18 dB, ratio 4, attack 0.02, release 0.1)
# sox's figures are wall times of its whole run, best of three, with its time for reading the file
# alone (no effect) taken off; the ratio is sox / engine (above 1: the engine is faster).
# Run from the repository root after building (no display or sound card needed).
set -e
build=${1:-build}
file=${2:-/tmp/kz_audiofx_60s.wav}
[ -f "$file" ] || sox -n -r 48000 -c 2 -b 32 -e floating-point "$file" synth 60 pinknoise vol 0.5

# Best of three wall times of a command, in seconds.
best() {
  b=""
  for i in 1 2 3; do
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}

ours=$(KZ_AUDIOFX_FILE="$file" "$build/bench/bench_audiofx" --benchmark_filter=BM_File \
  --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '/_median/ { gsub(/"/, "", $1); print $1, $3 / 1000 }')

read_only=$(best sox "$file" -n)
echo "sox reading the file alone: ${read_only} s"
printf '%-10s %12s %12s %8s\n' effect "engine (s)" "sox (s)" ratio
for pair in "0 equalizer 1000 2q 12" "1 echo 0.5 0.5 250 0.5" "2 reverb 50 50 50" "3 compand 0.02,0.1 -18,-18,0,-13.5"; do
  set -- $pair
  index=$1
  shift
  name=$1
  engine=$(echo "$ours" | awk -v k="BM_File/$index" '$1 ~ k { print $2 }')
  sox_total=$(best sox "$file" -n "$@")
  sox_net=$(echo "$sox_total - $read_only" | bc -l)
  ratio=$(echo "$sox_net / $engine" | bc -l)
  printf '%-10s %12.4f %12.4f %8.2f\n' "$name" "$engine" "$sox_net" "$ratio"
done
