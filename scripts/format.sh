#!/usr/bin/env bash
# Formats every C++ source of the project with its .clang-format (2 spaces, 100 columns).
#   scripts/format.sh           the whole tree
#   scripts/format.sh FILE...   only these files
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -gt 0 ]; then
  exec clang-format -i "$@"
fi
git ls-files '*.h' '*.cpp' '*.c' ':!tests/layers/fixture/*' | xargs clang-format -i
