#!/bin/sh
# Starts the built kavri on its own virtual display, in one of three desktops, opens the about
# box from the help menu and checks that the screen shows the box's own picture at its place.
# "The screen" is the virtual display's frame buffer, which the server writes to a file: a
# picture of the root window read back through the protocol (xwd -root) assembles windows of
# other visuals from their own contents and is no witness of what is shown.
# Usage: kavri_about_drawn.sh <program folder> <plain|twm|compositing>
# KAVRI_KEEP_WORK=1 keeps the work folder (with the screen as failed.xwd when no box appeared).
set -u
. "$(dirname "$0")/../../support/virtual_display.sh"
bin=$1
desktop=$2

tools="Xvfb xdotool xwd python3"
case $desktop in
  plain) ;;
  twm) tools="$tools twm" ;;
  compositing) tools="$tools twm xcompmgr" ;;
  *) echo "unknown desktop $desktop"; exit 2 ;;
esac
need_tools $tools

work=$(mktemp -d /tmp/kavri_about_XXXXXX)
xvfb_pid=
wm_pid=
compositor_pid=
kavri_pid=
cleanup() {
  # The program stays on a plain termination request while its window is open.
  [ -n "$kavri_pid" ] && kill -9 "$kavri_pid" 2>/dev/null
  [ -n "$compositor_pid" ] && kill "$compositor_pid" 2>/dev/null
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  wait 2>/dev/null
  [ -n "${KAVRI_KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

prog=$work/prog
mkdir "$prog" "$work/root" "$work/fb"
# The whole program folder, so that the home screen loads its modules without a message.
for file in "$bin"/*; do
  if [ -d "$file" ]; then
    cp -rp "$file" "$prog/"
  else
    ln "$file" "$prog/" 2>/dev/null || cp -p "$file" "$prog/"
  fi
done
echo "system_root=$work/root" > "$prog/vantor.ini"

start_display -fbdir "$work/fb" -screen 0 1280x1024x24 || exit 1

[ "$desktop" != plain ] && start_twm
if [ "$desktop" = compositing ]; then
  xcompmgr >/dev/null 2>&1 &
  compositor_pid=$!
fi
sleep 0.5
for pid in $wm_pid $compositor_pid; do
  kill -0 "$pid" 2>/dev/null || { echo "the $desktop desktop did not start"; exit 1; }
done

cd "$work"
"$prog/kavri" >"$work/kavri.log" 2>&1 &
kavri_pid=$!

# The main window comes after the splash (a loaded machine may be slow); the search ignores case.
main=
for i in $(seq 1 300); do
  main=$(xdotool search --onlyvisible --name '^Kavri$' 2>/dev/null | head -n1)
  [ -n "$main" ] && break
  kill -0 "$kavri_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$main" ] || { echo "no main window appeared"; cat "$work/kavri.log"; exit 1; }
sleep 1

# The help button, then the menu's only entry, About (places in the main window's own
# coordinates: a window manager's frame moves the window).
xdotool mousemove --window "$main" 783 86 click 1
sleep 0.7
xdotool mousemove --window "$main" 730 116 click 1
box=
for i in $(seq 1 100); do
  for id in $(xdotool search --onlyvisible --classname '^kavri$' 2>/dev/null); do
    [ "$id" = "$main" ] && continue
    eval "$(xdotool getwindowgeometry --shell "$id")"
    [ "$WIDTH" -ge 200 ] && box=$id && break
  done
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || { echo "no about box appeared"; cp "$work/fb/Xvfb_screen0" "$work/failed.xwd"; exit 1; }
# Away from the box, so that the pointer is not in the frame buffer's picture of it; then the
# main window's hover change and any late repaint have happened.
xdotool mousemove 5 5
sleep 1.5

for pid in $wm_pid $compositor_pid; do
  kill -0 "$pid" 2>/dev/null || { echo "the $desktop desktop ended"; exit 1; }
done
xwd -id "$box" -silent > "$work/box.xwd" || { echo "no picture of the box"; exit 1; }
cp "$work/fb/Xvfb_screen0" "$work/screen.xwd"
python3 - "$work/screen.xwd" "$work/box.xwd" <<'EOF'
import struct, sys

def read_xwd(path):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, _, _, depth, width, height = fields[:6]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    masks = fields[14:17]
    ncolors = fields[19]
    pixels = data[header_size + ncolors * 12:]
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"
    shifts = [(m & -m).bit_length() - 1 for m in masks]

    def rgb(x, y):
        at = y * bytes_per_line + x * step
        value = int.from_bytes(pixels[at:at + step], order)
        return tuple((value & m) >> s for m, s in zip(masks, shifts))

    # xwd writes where the window's inside lies on the screen.
    return width, height, fields[22], fields[23], rgb

screen_w, screen_h, _, _, screen = read_xwd(sys.argv[1])
box_w, box_h, left, top, box = read_xwd(sys.argv[2])
# The picture's rounded outline is cut by the mask; its inner part is the box's own.
inset = 16
total = differ = 0
colours = set()
for y in range(inset, box_h - inset):
    for x in range(inset, box_w - inset):
        own = box(x, y)
        colours.add(own)
        total += 1
        if screen(left + x, top + y) != own:
            differ += 1
print("about box %dx%d at (%d, %d): %d of %d pixels differ from its own picture of %d colours"
      % (box_w, box_h, left, top, differ, total, len(colours)))
# An unpainted box would match a blank screen: its own picture must be the product picture.
sys.exit(0 if len(colours) > 100 and differ <= total // 100 else 1)
EOF
