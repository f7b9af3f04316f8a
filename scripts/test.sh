#!/usr/bin/env bash
# Builds and runs every test, each ctest entry once: the plain (optimised) build, then (unless
# KZ_QUICK=1) the sanitizer build with the fuzz targets' corpus replay, and the ThreadSanitizer
# suites. Each build has its own folder under build*/.
# What runs where:
# - plain phase: builds the runner, the game, the demos, the tools and the benchmarks (compiled and
#   linked only), and runs the game's last-frame pictures (ctest label game, game_playthrough_pictures
#   among them): hundreds of frames each on the software renderer, which only an optimised build
#   draws in reasonable time. The unit-test executables are not built there (KZ_UNIT_TESTS=OFF).
# - sanitizer phase: every other entry (the unit-test suites, the demos' frames, the play-through on
#   the null device, the fuzz corpus replays), under AddressSanitizer + UndefinedBehaviorSanitizer,
#   which see faults an optimised run hides. Each suite ran in both phases before: once is enough.
# - ThreadSanitizer phase: the suites with threaded stress tests and the demos' frames, once more
#   under that sanitizer.
# With KZ_QUICK=1 the plain build builds and runs every entry (no sanitizer phase).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
# KZ_JOBS caps the parallel compiles and tests on a shared machine (default: every core).
jobs=${KZ_JOBS:-$(nproc)}
export CTEST_OUTPUT_ON_FAILURE=1
# Mesa's software renderer (llvmpipe) draws every test's GL frames on the test's own thread: ctest
# already runs a test per job, and llvmpipe's rasteriser threads cost about a fifth more CPU for the
# same pictures (a game picture entry: 45 CPU-s with its threads, 36 without).
export LP_NUM_THREADS=0
# CI builds in a fresh clone each time: let ccache match objects across clone folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
# phase <name>: close the running phase with the CPU time its commands used (user+sys of finished
# child processes, from bash's `times`) and open the next one. CI's budget is CPU time.
phase_cpu=0 phase_name="" phase_file=$(mktemp)
trap 'rm -f "$phase_file"' EXIT
phase() {
  local now
  times > "$phase_file"  # in this shell: a subshell's `times` would not see our children
  now=$(awk 'NR==2 { split($1, u, /[ms]/); split($2, s, /[ms]/); printf "%.0f", u[1]*60+u[2]+s[1]*60+s[2] }' "$phase_file")
  if [ -n "$phase_name" ]; then echo "== $phase_name: $((now - phase_cpu)) CPU-s"; fi
  phase_cpu=$now phase_name=$1
  if [ -n "$phase_name" ]; then echo "== $phase_name"; fi
}

phase "plain build"
# Line tables only (-g1), as in the sanitizer builds: failures and backtraces still name file and
# line, while full debug information (types, variables) costs about a sixth of every optimised
# compile and is never read here.
# Optimised at -O1, not -O2: the runtime's and the game's objects compiled in a fifth to a third
# less time (runner/run 6.3 CPU-s against 5.2, host/gpu 8.6 against 5.9), while the pictures this
# build draws spend their time in the software renderer (over four fifths of it) and not in our
# code (about one percent). The pictures are the same: no level changes floating-point results here
# (no fused multiply-add without -march, no fast-math).
# The runtime compiles in unity batches of 8 sources (KZ_UNITY_BATCH) here as in the sanitizer
# builds: about a third of its compile time file by file. A build configured by hand keeps one
# object per source, the code the benchmarks measure and an edit recompiles.
# Each test executable runs once as one ctest entry (KZ_TEST_PER_CASE=OFF), as in the sanitizer
# build: started case by case, the ~2,000 processes spent about ten times the tests' own CPU time in
# the dynamic loader. A failing entry's log names the failing case.
# The benchmarks are built only so that they keep compiling and linking (no test runs them): they
# compile unoptimised here (KZ_BENCH_UNOPTIMISED), about a quarter less of their compile time.
# Each link uses one thread (KZ_LINK_THREADS, in every phase): ninja runs several links at once,
# and lld's default of a thread per core cost a test executable's link about twice the CPU time
# (0.6 CPU-s against 1.0 to 1.4 here, 2.6 against 3.6 to 3.9 in the sanitizer build).
# Without the sanitizer phase (KZ_QUICK=1) the plain build holds every test; otherwise only what the
# pictures need (KZ_UNIT_TESTS=OFF: no unit-test executable, every other entry disabled here).
unit_tests=OFF
if [ "${KZ_QUICK:-0}" = "1" ]; then unit_tests=ON; fi
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKZ_UNITY_BATCH=8 -DKZ_TEST_PER_CASE=OFF \
  -DKZ_BENCH_UNOPTIMISED=ON -DKZ_LINK_THREADS=1 -DKZ_UNIT_TESTS=$unit_tests \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG"
cmake --build "$root/build" -j "$jobs"
phase "plain tests"
# The game's pictures (label game; game_playthrough_pictures plays the play-through's recording on
# the GL device). The null-device play-through (game_playthrough) runs in the sanitizer phase, with
# the same checks. With KZ_QUICK=1 (no sanitizer phase) every entry runs here, that one too.
plain_select=(-L '^game$')
if [ "${KZ_QUICK:-0}" = "1" ]; then plain_select=(); fi
ctest --test-dir "$root/build" -j "$jobs" --timeout 600 "${plain_select[@]}"

if [ "${KZ_QUICK:-0}" != "1" ]; then
  # Line tables only (-g1): reports still name file and line, while objects are a quarter smaller
  # and links get much cheaper. The ~110 test executables link the runtime and the game as two
  # shared libraries (KZ_SHARED_RUNTIME, on by default in the sanitizer builds) instead of a static
  # copy each; the programs they start (runner, game) stay static.
  # Unoptimised (-O0), assertions on. This build also holds the fuzz targets, each linked with a
  # corpus-replay main: their fuzz_<name>_replay tests (label fuzz) run every saved input under
  # both sanitizers. Each test executable runs as one ctest entry here (tests/CMakeLists.txt,
  # kz_add_gtests): a failing case is named in the log by its "[  FAILED  ]" line.
  phase "AddressSanitizer + UndefinedBehaviorSanitizer build, with the fuzz targets' corpus replay"
  cmake -S "$root" -B "$root/build-asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKZ_SANITIZE=ON -DKZ_BUILD_BENCH=OFF -DKZ_LINK_THREADS=1 \
    -DCMAKE_C_FLAGS_DEBUG="-g1" -DCMAKE_CXX_FLAGS_DEBUG="-g1"
  cmake --build "$root/build-asan" -j "$jobs"
  phase "AddressSanitizer + UndefinedBehaviorSanitizer tests"
  # Every entry but the game's last-frame pictures (label game), which the plain phase runs: each
  # plays hundreds of frames on the software renderer, two to four minutes of CPU apiece
  # unoptimised, while the game's code itself runs here through its in-process suite (test_game)
  # and the play-through.
  ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-asan" -j "$jobs" --timeout 900 -LE '^game$'

  # Unoptimised (-O0): the sanitizer then sees every load and store the source makes (an optimised
  # build may keep a value in a register and never show the access), and the runtime compiles in
  # about two fifths of its time at -O1. The suites' own run is a small part of this phase.
  phase "ThreadSanitizer build (the suites of the modules that start threads, the demos)"
  cmake -S "$root" -B "$root/build-tsan" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKZ_TSAN=ON -DKZ_BUILD_BENCH=OFF -DKZ_LINK_THREADS=1 \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG"
  # The suites whose modules start threads of their own (the collector's, decoders, sockets, the
  # debugger's and HTTP links, file and video workers, rollback peers, the runner's frame with the
  # collector's thread, texture and sprite loading), and the demos' frames (ctest entries
  # example_*: the runner under the sanitizer with its job manager, audio streaming, asynchronous
  # saves and loads). The software renderer's and the video decoder's own threads raise reports
  # inside those libraries: tests/tsan.supp silences what lies inside them and nothing of ours.
  # The game's entries and the showcase run clean under it too but are left out: they need the
  # game's and the showcase's units compiled once more (over 200 objects each), and the game's
  # entries took about 1,900 CPU-s here, where the demos' 29 take under 40.
  tsan_suites="test_platform test_value test_gc test_audio test_async test_run test_networking test_multiplayer test_sprite
    test_sound test_debug test_file test_video test_http"
  # test_examples: the demos' own suite (networking client and server demos, asynchronous events,
  # saves), which starts the runner too.
  tsan_demos="test_examples example_check input_recording rollback_recording"
  for d in "$root"/examples/*/; do
    d=$(basename "$d")
    if [ "$d" != showcase ]; then tsan_demos="$tsan_demos ${d}_data"; fi
  done
  cmake --build "$root/build-tsan" -j "$jobs" --target $tsan_suites $tsan_demos
  phase "ThreadSanitizer tests"
  export TSAN_OPTIONS="halt_on_error=1 suppressions=$root/tests/tsan.supp"
  for t in $tsan_suites; do
    "$root/build-tsan/tests/$t" --gtest_brief=1
  done
  "$root/build-tsan/tests/examples/test_examples" --gtest_brief=1
  ctest --test-dir "$root/build-tsan" -j "$jobs" --timeout 900 -R '^example_'
  unset TSAN_OPTIONS
  # Real fuzzing (libFuzzer, clang) has its own build: see docs/building.md, "Fuzzing".
fi
phase ""
