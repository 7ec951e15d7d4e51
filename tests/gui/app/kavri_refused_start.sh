#!/bin/sh
# Starts the built kavri from a temporary program folder on its own virtual display, in one
# of the refused situations, closes the critical box with the keyboard and checks that the
# program ends with exit code 1.
# Usage: kavri_refused_start.sh <program folder> <missing_rcc|no_translation|unprivileged|second_instance>
set -u
. "$(dirname "$0")/../../support/virtual_display.sh"
bin=$1
case_name=$2
skip=77

if [ "$case_name" = unprivileged ] && [ "$(id -u)" != 0 ]; then
  echo "needs root to start the program as another user"; exit $skip
fi
need_tools Xvfb xdotool

work=$(mktemp -d /tmp/kavri_refused_XXXXXX)
chmod 0755 "$work"
xvfb_pid=
holder_pid=
kavri_pid=
cleanup() {
  [ -n "$kavri_pid" ] && kill "$kavri_pid" 2>/dev/null
  [ -n "$holder_pid" ] && kill "$holder_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

prog=$work/prog
mkdir -m 0755 "$prog" "$work/root"
for file in kavri kavri.rcc libkavri_gui.so libmordu_service.so libvantor.so; do
  ln "$bin/$file" "$prog/$file" 2>/dev/null || cp -p "$bin/$file" "$prog/$file"
done
[ -d "$bin/modules" ] && cp -rp "$bin/modules" "$prog/modules"
echo "system_root=$work/root" > "$prog/vantor.ini"

runner=
case $case_name in
  missing_rcc) rm "$prog/kavri.rcc" ;;
  no_translation)
    # A resource file that registers but carries no translations.
    rm "$prog/kavri.rcc"
    echo placeholder > "$work/placeholder.txt"
    printf '<RCC><qresource prefix="/kavri"><file>placeholder.txt</file></qresource></RCC>\n' \
      > "$work/empty.qrc"
    rcc=$(command -v rcc || echo /usr/lib/qt5/bin/rcc)
    [ -x "$rcc" ] || rcc=/usr/lib/x86_64-linux-gnu/qt5/bin/rcc
    "$rcc" -binary "$work/empty.qrc" -o "$prog/kavri.rcc" || exit 1
    ;;
  unprivileged) runner="setpriv --reuid=nobody --regid=nogroup --clear-groups" ;;
  second_instance)
    mkdir -p "$work/root/run/lock"
    # Another copy holds the suite's lock.
    python3 -c 'import fcntl,sys,time
f=open(sys.argv[1],"a"); fcntl.flock(f, fcntl.LOCK_EX); print("held", flush=True); time.sleep(300)' \
      "$work/root/run/lock/harvel-diagnostics.lock" > "$work/held" &
    holder_pid=$!
    for i in $(seq 1 100); do grep -q held "$work/held" 2>/dev/null && break; sleep 0.1; done
    ;;
  *) echo "unknown case $case_name"; exit 2 ;;
esac

start_display -screen 0 1280x1024x24 || exit 1

cd "$work"
$runner "$prog/kavri" &
kavri_pid=$!

# The box is the program's only window; wait for it (a loaded machine may be slow).
window=
for i in $(seq 1 300); do
  window=$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -n1)
  [ -n "$window" ] && break
  kill -0 "$kavri_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$window" ] || { echo "no message box appeared"; exit 1; }
sleep 0.3
xdotool windowfocus --sync "$window" 2>/dev/null || true
xdotool key --clearmodifiers Return

for i in $(seq 1 300); do kill -0 "$kavri_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$kavri_pid" 2>/dev/null; then echo "the program did not end"; exit 1; fi
wait "$kavri_pid"
rc=$?
kavri_pid=
echo "exit code $rc"
[ "$rc" = 1 ]
