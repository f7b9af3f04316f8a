#!/usr/bin/env bash
# Builds the project and runs the demo game in the runner. Extra arguments go to the runner.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$root/build"
exec "$root/build/app/runner" -game "$root/build/examples/hello/data.win" "$@"
