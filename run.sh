#!/usr/bin/env bash
# Builds and starts Vordane. `./run.sh --headless` starts the dedicated server.
set -euo pipefail
cd "$(dirname "$0")"
source tools/packages.sh
ensure_packages
build_project
exec ./build/vordane "$@"
