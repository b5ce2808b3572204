#!/usr/bin/env bash
# Builds the game alone (not the tests or benchmarks) and starts it. `./run.sh --headless` starts the
# dedicated server. JOBS bounds the build's parallelism.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages
build_project vordane
exec ./build/vordane "$@"
