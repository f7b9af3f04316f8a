#!/usr/bin/env bash
# Builds and runs every test: the plain build, then (unless KZ_QUICK=1) the sanitizer build with
# the fuzz targets' corpus replay, and the ThreadSanitizer suites. Each build has its own folder
# under build*/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1
# CI builds in a fresh clone each time: let ccache match objects across clone folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

echo "== plain build"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" -j "$jobs" --timeout 600

if [ "${KZ_QUICK:-0}" != "1" ]; then
  # Line tables only (-g1): reports still name file and line, while objects are a quarter smaller
  # and the ~110 links of this build (each executable holds the whole runtime) get much cheaper.
  # Unoptimised (-O0), assertions on. This build also holds the fuzz targets, each linked with a
  # corpus-replay main: their fuzz_<name>_replay tests (label fuzz) run every saved input under
  # both sanitizers.
  echo "== AddressSanitizer + UndefinedBehaviorSanitizer build, with the fuzz targets' corpus replay"
  cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKZ_SANITIZE=ON -DKZ_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1"
  cmake --build "$root/build-asan" -j "$jobs"
  ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-asan" -j "$jobs" --timeout 900

  echo "== ThreadSanitizer build (the suites with threaded stress tests)"
  cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKZ_TSAN=ON -DKZ_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
  tsan_suites="test_platform test_value test_gc test_audio test_async"
  cmake --build "$root/build-tsan" -j "$jobs" --target $tsan_suites
  for t in $tsan_suites; do
    TSAN_OPTIONS=halt_on_error=1 "$root/build-tsan/tests/$t" --gtest_brief=1
  done
  # Real fuzzing (libFuzzer, clang) has its own build: see README.md, "Fuzzing".
fi
