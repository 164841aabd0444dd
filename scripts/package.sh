#!/usr/bin/env bash
# Builds the Debian package chordwright_<version>_<arch>.deb from a Release build of the
# packaged programs only, in build-package/ (or the folder given), and prints its path last.
# Usage: scripts/package.sh [build-folder]
# Install it with: sudo apt-get install ./build-package/chordwright_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh dpkg-dev file librsvg2-bin
dir=${1:-build-package}

# Release, with the hardening Debian builds its own packages with; none of these flags
# touches floating-point arithmetic.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCHORDWRIGHT_BUILD_TESTS=OFF -DCHORDWRIGHT_BUILD_BENCH=OFF -DCHORDWRIGHT_BUILD_APP=ON -DCHORDWRIGHT_WERROR=ON \
  -DCMAKE_CXX_FLAGS="-fstack-protector-strong -D_FORTIFY_SOURCE=2 -Wformat -Werror=format-security" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-z,relro -Wl,-z,now"
cmake --build "$dir" -j "${JOBS:-$(nproc)}"
rm -f "$dir"/chordwright_*.deb
(cd "$dir" && cpack -G DEB)
ls "$PWD/$dir"/chordwright_*.deb
