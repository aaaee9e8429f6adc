#!/usr/bin/env bash
# Installs the Debian packages the suite needs, builds every plug-in and installs them for the
# current user (~/.vst3 and ~/.vst). Run from the project folder; asks for sudo when not root.
set -euo pipefail
cd "$(dirname "$0")"

sudo_cmd=""
[ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
$sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get update -q
$sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
  $(grep -v '^#' .ci/packages | tr '\n' ' ')

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
if cmake --build build --target help | grep -q '^install'; then
  cmake --install build
fi
