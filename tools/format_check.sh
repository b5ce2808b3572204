#!/usr/bin/env bash
# Fails when a tracked C++ file differs from what the root .clang-format makes of it, and names it.
# Fix with: git ls-files -z '*.cpp' '*.hpp' '*.h' | xargs -0 clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/packages.sh
ensure_packages
git ls-files -z '*.cpp' '*.hpp' '*.h' '*.cc' | xargs -0 -r clang-format --dry-run --Werror
echo "format check: every tracked C++ file matches .clang-format"
