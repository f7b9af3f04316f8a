#!/usr/bin/env bash
# Builds the project and runs a demo game in the runner: the one named first (a folder of examples/,
# e.g. "scripts/run.sh text"), else hello. Extra arguments go to the runner.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build"
demo=hello
if [ $# -gt 0 ] && [ -f "$root/examples/${1}/game.json" ]; then
  demo=$1
  shift
fi
exec "$root/build/app/runner" -game "$root/build/examples/$demo/data.win" "$@"
