#!/bin/sh
# Runs the progress window's display test on a virtual display, without a window manager
# ("plain") or under twm, where a real pointer and real keys reach the windows through the
# display server. HARVEL_DESKTOP tells the test which desktop it runs on.
# Usage: progress_on_display.sh <test program> <plain|twm> [test options...]
set -u
. "$(dirname "$0")/../../support/virtual_display.sh"
program=$1
desktop=$2
shift 2
tools="Xvfb xdotool"
case $desktop in
  plain) ;;
  twm) tools="$tools twm" ;;
  *) echo "unknown desktop $desktop"; exit 2 ;;
esac
need_tools $tools

work=$(mktemp -d /tmp/kavri_progress_XXXXXX)
xvfb_pid=
wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_display -screen 0 1280x1024x24 || exit 1

if [ "$desktop" = twm ]; then
  start_twm
  sleep 0.5
  kill -0 "$wm_pid" 2>/dev/null || { echo "twm did not start"; exit 1; }
fi

run_unscaled HARVEL_DESKTOP=$desktop "$program" "$@"
