#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the test suite, the
# Debian package and its checks, the fuzzer for about a minute, the whole suite again
# under AddressSanitizer and UndefinedBehaviorSanitizer, and the tests that run threads
# (the segment pipeline, the driver, jobs at once, the preview) under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh clang libclang-rt-dev xvfb imagemagick libxml2-utils librsvg2-bin \
  dpkg-dev file lintian appstream desktop-file-utils shared-mime-info libglib2.0-bin xdg-utils \
  man-db groff-base
jobs=$(nproc)

# build/ may have been configured by scripts/convert-example.sh, which leaves the tests out:
# every option the suite needs is set here, and a ctest that finds no test fails.
echo "== Build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHORDWRIGHT_WERROR=ON \
  -DCHORDWRIGHT_BUILD_TESTS=ON -DCHORDWRIGHT_BUILD_APP=ON -DCHORDWRIGHT_SANITIZE=OFF -DCHORDWRIGHT_TSAN=OFF
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

echo "== Package"
JOBS="$jobs" scripts/check-package.sh build-package

if [ -f tests/fuzz/CMakeLists.txt ]; then
  echo "== Fuzz"
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCHORDWRIGHT_FUZZ=ON -DCHORDWRIGHT_BUILD_APP=OFF -DCHORDWRIGHT_BUILD_TESTS=OFF -DCHORDWRIGHT_BUILD_BENCH=OFF
  cmake --build build-fuzz -j "$jobs" --target fuzz_conversion
  tests/fuzz/run.sh build-fuzz/tests/fuzz/fuzz_conversion "${CHORDWRIGHT_FUZZ_SECONDS:-60}"
fi

echo "== Sanitizers"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCHORDWRIGHT_SANITIZE=ON -DCHORDWRIGHT_BUILD_BENCH=OFF \
  -DCHORDWRIGHT_BUILD_TESTS=ON -DCHORDWRIGHT_BUILD_APP=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --no-tests=error -j "$jobs"

# Only the tests that run more than one thread: the thread tests, the driver's (a stop
# asked from another thread), the command line's jobs at once and the preview's (converted
# and drawn on worker threads). The converter they run is built with TSan too; a race it
# reports fails its test through the exit status and standard error.
echo "== ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCHORDWRIGHT_TSAN=ON \
  -DCHORDWRIGHT_BUILD_APP=OFF -DCHORDWRIGHT_BUILD_BENCH=OFF -DCHORDWRIGHT_BUILD_TESTS=ON
cmake --build build-tsan -j "$jobs" --target engine_tests preview_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure --no-tests=error -j "$jobs" \
  -R '^(Threads|DriverTest|StopRequest|CommandLine)\.|^preview\.'
