#!/usr/bin/env bash
# Set up (missing Debian packages), build, then start the program on the demo modules.
#   ./run.sh               the graphical program
#   ./run.sh xel_cli ARGS  the console program with those arguments
set -uo pipefail
source "$(dirname "$0")/scripts/setup.sh"

harvel_install_packages || exit 1
# The build speaks on standard error, so that the programs' own output stays theirs.
harvel_build >&2 || { echo "build failed" >&2; exit 1; }

bin="$HARVEL_BUILD_DIR/bin"
if [ "${1:-}" = "xel_cli" ]; then
  shift
  if [ ! -x "$bin/xel_cli" ]; then
    echo "The console program xel_cli is not built yet." >&2
    exit 1
  fi
  exec "$bin/xel_cli" "$@"
fi

if [ ! -x "$bin/kavri" ]; then
  echo "The graphical program kavri is not built yet; what is built so far is in $bin:" >&2
  ls "$bin" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ]; then
  echo "No display (DISPLAY is not set): run 'xvfb-run ./run.sh' for a virtual one, or the console program with './run.sh xel_cli --help'." >&2
  exit 1
fi
exec "$bin/kavri"
