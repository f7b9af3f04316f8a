#!/usr/bin/env bash
# Builds the project and runs the showcase game (build/app/showcase), or the demo named first (a
# folder of examples/, e.g. "scripts/run.sh text") in the runner. Extra arguments go to the
# executable (the showcase also takes -autoplay: its own pilot flies the ship).
#
# With a display the game opens in a window. Without one (no DISPLAY or WAYLAND_DISPLAY) it runs
# headless: the showcase plays 1,800 frames in attract mode and the demos 300 frames, and the last
# frame is written to build/<name>-last.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
demo=showcase
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  # A first argument that is not a switch names the demo; a misspelt one must not quietly start
  # the showcase with a stray argument.
  if [ "$1" != showcase ] && [ ! -f "$root/examples/$1/game.json" ]; then
    echo "run.sh: no demo \"$1\"; the demos are: showcase" \
         $(cd "$root/examples" && for d in */game.json; do printf '%s ' "${d%/game.json}"; done) >&2
    exit 2
  fi
  demo=$1
  shift
fi
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what is run: the whole build (every test and benchmark) is scripts/test.sh's.
if [ "$demo" = showcase ]; then
  cmake --build "$root/build" --target showcase
  exe=("$root/build/app/showcase")
  headless_frames=(-autoplay -frames 1800)
else
  cmake --build "$root/build" --target runner "${demo}_data"
  exe=("$root/build/app/runner" -game "$root/build/examples/$demo/data.win")
  headless_frames=(-frames 300)
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display found: running $demo headless (offscreen drawing, no window);" \
       "its last frame goes to build/$demo-last.png"
  exec "${exe[@]}" -headless "${headless_frames[@]}" -lastframe "$root/build/$demo-last.png" "$@"
fi
echo "run.sh: running $demo in a window"
exec "${exe[@]}" "$@"
