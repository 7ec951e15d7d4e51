#!/usr/bin/env bash
# Set up (missing Debian packages), build, then run the tests through CTest.
#   ./test.sh [CTEST-OPTION...]          every test (build/)
#   ./test.sh --asan [CTEST-OPTION...]   every test under AddressSanitizer, UndefinedBehaviorSanitizer
#                                        and leak checking (build-asan/)
#   ./test.sh --tsan [CTEST-OPTION...]   the tests of threaded code (CTest label "threads") under
#                                        ThreadSanitizer (build-tsan/)
set -uo pipefail
source "$(dirname "$0")/scripts/setup.sh"

options=()
selection=()
case "${1:-}" in
  --asan)
    HARVEL_BUILD_DIR=$HARVEL_ROOT/build-asan
    options=(-DHARVEL_SANITIZE=address)
    shift
    ;;
  --tsan)
    HARVEL_BUILD_DIR=$HARVEL_ROOT/build-tsan
    options=(-DHARVEL_SANITIZE=thread)
    selection=(--label-regex '^threads$')
    shift
    ;;
esac

harvel_install_packages || exit 1
harvel_build "${options[@]}" || { echo "build failed" >&2; exit 1; }

cd "$HARVEL_BUILD_DIR" || exit 1
ctest --parallel "${HARVEL_JOBS:-$(nproc)}" --output-on-failure --timeout 300 "${selection[@]}" "$@"
