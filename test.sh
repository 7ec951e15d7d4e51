#!/usr/bin/env bash
# Set up (missing Debian packages), build, then run every test through CTest.
set -uo pipefail
source "$(dirname "$0")/scripts/setup.sh"

harvel_install_packages || exit 1
harvel_build ON || { echo "build failed" >&2; exit 1; }

cd "$HARVEL_BUILD_DIR" || exit 1
ctest --parallel "$(nproc)" --output-on-failure --timeout 300 "$@"
