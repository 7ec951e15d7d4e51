#!/bin/sh
# Runs the progress window's display test on a virtual display, without a window manager
# ("plain") or under twm, where a real pointer and real keys reach the windows through the
# display server. HARVEL_DESKTOP tells the test which desktop it runs on.
# Usage: progress_on_display.sh <test program> <plain|twm> [test options...]
set -u
program=$1
desktop=$2
shift 2
skip=77
tools="Xvfb xdotool"
case $desktop in
  plain) ;;
  twm) tools="$tools twm" ;;
  *) echo "unknown desktop $desktop"; exit 2 ;;
esac
for tool in $tools; do
  command -v $tool >/dev/null 2>&1 || { echo "$tool is missing"; exit $skip; }
done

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

Xvfb -displayfd 3 -fp built-ins -screen 0 1280x1024x24 -nolisten tcp \
  3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for i in $(seq 1 200); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "no virtual display"; exit 1; }
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY

if [ "$desktop" = twm ]; then
  # The server's own fonts only: twm needs one.
  printf '%s\n' 'TitleFont "fixed"' 'ResizeFont "fixed"' 'MenuFont "fixed"' 'IconFont "fixed"' \
    'IconManagerFont "fixed"' 'RandomPlacement' > "$work/twmrc"
  LC_ALL=C twm -f "$work/twmrc" >/dev/null 2>&1 &
  wm_pid=$!
  sleep 0.5
  kill -0 "$wm_pid" 2>/dev/null || { echo "twm did not start"; exit 1; }
fi

# As for the dialogs' display test: no scaling, no session bus.
env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR \
  -u QT_ENABLE_HIGHDPI_SCALING -u QT_FONT_DPI DBUS_SESSION_BUS_ADDRESS=disabled: \
  QT_QPA_PLATFORM=xcb HARVEL_DESKTOP=$desktop XDG_RUNTIME_DIR=$work "$program" "$@"
