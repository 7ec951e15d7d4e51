# Sourced by the tests that run on a virtual display of their own. The caller has made its
# folder `work` and clears `xvfb_pid` and `wm_pid` in its own cleanup.

# need_tools <command>...: ends the test as skipped (CTest's SKIP_RETURN_CODE) when one of the
# commands is not on the path.
need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "$tool is missing"; exit 77; }
  done
}

# start_display [Xvfb options...]: starts a server with its own fonts only (no font package is
# needed), waits for it and exports DISPLAY. Returns 1, saying so, when no display came.
start_display() {
  Xvfb -displayfd 3 -fp built-ins "$@" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for i in $(seq 1 200); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || { echo "no virtual display"; return 1; }
  DISPLAY=:$(head -n1 "$work/display")
  export DISPLAY
}

# start_twm: twm on that display, with the server's fonts (twm needs one).
start_twm() {
  printf '%s\n' 'TitleFont "fixed"' 'ResizeFont "fixed"' 'MenuFont "fixed"' 'IconFont "fixed"' \
    'IconManagerFont "fixed"' 'RandomPlacement' > "$work/twmrc"
  LC_ALL=C twm -f "$work/twmrc" >/dev/null 2>&1 &
  wm_pid=$!
}

# run_unscaled [NAME=VALUE...] <program> [arguments...]: runs a Qt program on that display as
# on a user's unscaled desktop. A fresh server carries no font resolution of its own, and Qt's
# scaling variables are left out, so the fonts follow the screen's resolution alone. The display
# comes without a session bus, and the bus library is told so rather than left to look for one
# (what it set up in the looking is never freed). The windows are drawn without OpenGL: the
# program draws none of its own, and the software GL driver that Qt's GLX probe loads for each
# window keeps a block of its initialisation that the leak check reports.
run_unscaled() {
  env -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR \
    -u QT_ENABLE_HIGHDPI_SCALING -u QT_FONT_DPI DBUS_SESSION_BUS_ADDRESS=disabled: \
    QT_QPA_PLATFORM=xcb QT_XCB_GL_INTEGRATION=none XDG_RUNTIME_DIR=$work "$@"
}
