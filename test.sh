#!/usr/bin/env bash
# Builds Vordane and runs every test through CTest, without a display or a sound card.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages
build_project
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
