#!/usr/bin/env bash
# Builds every library and test with clang under AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan/ (its own folder: the normal build/ stays as it is) and runs every test there. Undefined
# behaviour aborts the test that reached it; leak checking is on for every test.
#   tools/sanitizer_build.sh            # configure once, build, run every test
#   tools/sanitizer_build.sh -R Value   # CTest options pass through
# JOBS sets the build and test parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages
jobs="$(vordane_jobs)"
if [ ! -f build-asan/build.ninja ]; then
  CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORDANE_SANITIZE=ON -DVORDANE_BUILD_BENCH=OFF
fi
cmake --build build-asan -j "$jobs"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
source tools/tracer_retry.sh
ctest_with_tracer_retry build-asan "$jobs" "$@"
