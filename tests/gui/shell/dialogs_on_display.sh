#!/bin/sh
# Runs the dialogs' display test on a virtual display of the given resolution. The screen is
# large enough for the dialogs' full size at 192 DPI (a smaller desktop caps it).
# Usage: dialogs_on_display.sh <test program> <dpi> [test options...]
set -u
program=$1
dpi=$2
shift 2
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is missing"; exit 77; }

work=$(mktemp -d /tmp/kavri_dialogs_XXXXXX)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -fp built-ins -screen 0 3840x2160x24 -dpi "$dpi" -nolisten tcp \
  3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for i in $(seq 1 200); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "no virtual display"; exit 1; }

# A fresh server carries no font resolution of its own, and Qt's scaling variables are left
# out: the fonts follow the screen's resolution alone, as on a user's unscaled desktop. The
# display comes without a session bus, and the bus library is told so rather than left to
# look for one (what it set up in the looking is never freed).
env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR \
  -u QT_ENABLE_HIGHDPI_SCALING -u QT_FONT_DPI DBUS_SESSION_BUS_ADDRESS=disabled: \
  DISPLAY=:$(head -n1 "$work/display") QT_QPA_PLATFORM=xcb HARVEL_DISPLAY_DPI=$dpi \
  XDG_RUNTIME_DIR=$work "$program" "$@"
