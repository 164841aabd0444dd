#!/usr/bin/env bash
# Installs what is missing, builds the converter and the window into build/, and converts
# the bundled example program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCHORDWRIGHT_BUILD_TESTS=OFF
cmake --build build

mkdir -p build/examples
output="build/examples/bracket Chordwright.nc"
rm -f "$output"  # the previous run's output of this script
build/chordwright-convert examples/bracket.nc "$output"
echo "Converted examples/bracket.nc to: $(pwd)/$output"
