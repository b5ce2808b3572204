#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz/ (clang; ASan + UBSan; every library instrumented for
# coverage) together with their seed corpus, then runs them.
#   tools/fuzz.sh                               # each target briefly with a fixed seed (what CI runs)
#   tools/fuzz.sh json -max_total_time=600      # one target as long as asked, keeping what it finds
#   build-fuzz/fuzz/fuzz_json CRASH_FILE        # replays one input
# Targets: value_codec, json, config_file, remote_call, server_dispatch. A long run keeps its corpus in
# build-fuzz/fuzz/corpus/<target>/ (the seeds in build-fuzz/fuzz/seeds/<target>/ are read, never
# written) and the inputs that broke something in build-fuzz/fuzz/artifacts/.
# FUZZ_RUNS sets the inputs of each brief run; JOBS the build parallelism (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages
jobs="$(vordane_jobs)"
targets=(value_codec json config_file remote_call server_dispatch)
if [ ! -f build-fuzz/build.ninja ]; then
  CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVORDANE_FUZZ=ON -DVORDANE_BUILD_TESTS=OFF -DVORDANE_BUILD_BENCH=OFF
fi
cmake --build build-fuzz -j "$jobs" --target fuzzers
fuzz=build-fuzz/fuzz
mkdir -p "$fuzz/artifacts"

if [ $# -gt 0 ]; then
  target="$1"
  shift
  if [ ! -x "$fuzz/fuzz_$target" ]; then
    echo "unknown fuzz target '$target' (one of: ${targets[*]})" >&2
    exit 2
  fi
  mkdir -p "$fuzz/corpus/$target"
  exec "$fuzz/fuzz_$target" -artifact_prefix="$fuzz/artifacts/$target-" -timeout=10 "$@" \
    "$fuzz/corpus/$target" "$fuzz/seeds/$target"
fi

# Brief runs: a fixed seed and a fresh working corpus, so every run tries the same inputs.
runs="${FUZZ_RUNS:-50000}"
failed=()
for target in "${targets[@]}"; do
  work="$(mktemp -d)"
  log="$fuzz/$target.log"
  if "$fuzz/fuzz_$target" -seed=1 -runs="$runs" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$fuzz/artifacts/$target-" "$work" "$fuzz/seeds/$target" >"$log" 2>&1; then
    echo "fuzz $target: $(grep -E '^Done' "$log" | tail -1)"
  else
    echo "fuzz $target: FAILED (log: $log)"
    grep -E 'ERROR|property|SUMMARY|Test unit written' "$log" | head -20 || true
    failed+=("$target")
  fi
  rm -rf "$work"
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${#failed[@]} of ${#targets[@]} targets failed: ${failed[*]}"
  exit 1
fi
echo "fuzz: ${#targets[@]} passed, 0 failed"
