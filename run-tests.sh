#!/usr/bin/env bash
# Builds (when needed) and runs the whole test suite in build/.
set -euo pipefail
cd "$(dirname "$0")"
build=${ZH_BUILD_DIR:-build}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" "$@"
