#!/usr/bin/env bash
# Builds every target of Vordane and runs every test through CTest, without a display or a sound card.
# JOBS bounds the build and test parallelism.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages
build_project
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir build --output-on-failure -j "$(vordane_jobs)" "$@"
