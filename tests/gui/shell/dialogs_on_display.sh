#!/bin/sh
# Runs the dialogs' display test on a virtual display of the given resolution. The screen is
# large enough for the dialogs' full size at 192 DPI (a smaller desktop caps it).
# Usage: dialogs_on_display.sh <test program> <dpi> [test options...]
set -u
. "$(dirname "$0")/../../support/virtual_display.sh"
program=$1
dpi=$2
shift 2
need_tools Xvfb

work=$(mktemp -d /tmp/kavri_dialogs_XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_display -screen 0 3840x2160x24 -dpi "$dpi" || exit 1
run_unscaled HARVEL_DISPLAY_DPI=$dpi "$program" "$@"
