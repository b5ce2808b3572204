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
jobs="${JOBS:-$(nproc)}"
if [ ! -f build-asan/build.ninja ]; then
  CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORDANE_SANITIZE=ON -DVORDANE_BUILD_BENCH=OFF
fi
cmake --build build-asan -j "$jobs"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
log=build-asan/ctest-output.log
if ctest --test-dir build-asan --output-on-failure -j "$jobs" --output-log "$log" "$@"; then
  exit 0
fi
# LeakSanitizer's leak check at exit stops every thread with a tracer of its own, and that tracer now
# and then crashes on the GL driver's worker threads ("LeakSanitizer has encountered a fatal error")
# after the test itself has passed. Only then are the failed tests run once more; any other failure
# fails at once, and a real leak or fault fails the second run as well.
if grep -q "LeakSanitizer has encountered a fatal error" "$log"; then
  echo "LeakSanitizer's tracer crashed; running the failed tests once more"
  ctest --test-dir build-asan --output-on-failure --rerun-failed
else
  exit 1
fi
