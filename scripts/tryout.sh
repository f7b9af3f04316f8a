#!/usr/bin/env bash
# Developer tool: tries the showcase the way a person would on a desktop, inside a virtual X server
# (Xvfb), and prints what it saw. It builds the showcase, opens it in a window, reads the window's
# size and title, takes screenshots, holds keys down (arrows, WASD, space, Escape) and closes the
# window, then reports the exit status, the console output and the high-score file.
#
#   scripts/tryout.sh [--close delete|destroy|wm] [--wm] [--pad] [--out DIR]
#
#   --close delete   send WM_DELETE_WINDOW, as a window manager does for the close button (default)
#   --close destroy  destroy the window from another client (xdotool windowclose)
#   --close wm       ask the window manager to close it (_NET_CLOSE_WINDOW; implies --wm)
#   --wm             run a small window manager (openbox) in the virtual display
#   --pad            also attach the runner's virtual pad with its left stick held right
#                    (KZ_VIRTUAL_PAD; a real pad needs /dev/uinput)
#   --out DIR        where screenshots and logs go (default build/tryout)
#
# Needs Xvfb, xdotool, xwininfo/xprop (x11-utils), ImageMagick and python3-xlib:
#   apt-get install -y xvfb xdotool x11-utils imagemagick python3-xlib [openbox]
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
close=delete wm=0 pad=0 out="$root/build/tryout"
while [ $# -gt 0 ]; do
  case "$1" in
    --close) close=$2; shift ;;
    --wm) wm=1 ;;
    --pad) pad=1 ;;
    --out) out=$2; shift ;;
    *) echo "tryout.sh: unknown switch $1" >&2; exit 2 ;;
  esac
  shift
done
[ "$close" = wm ] && wm=1
py=/usr/bin/python3
missing=()
for t in Xvfb xdotool xwininfo xprop import convert compare; do command -v $t > /dev/null || missing+=("$t"); done
$py -c "import Xlib" 2> /dev/null || missing+=("python3-xlib")
[ $wm = 1 ] && ! command -v openbox > /dev/null && missing+=("openbox")
if [ ${#missing[@]} -gt 0 ]; then
  echo "tryout.sh: missing ${missing[*]} (apt-get install -y xvfb xdotool x11-utils imagemagick python3-xlib openbox)" >&2
  exit 2
fi

export CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work} CCACHE_NOHASHDIR=1
[ -f "$root/build/build.ninja" ] || cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$root/build" -j"${KZ_JOBS:-3}" --target showcase > /dev/null || { echo "tryout.sh: build failed" >&2; exit 1; }

mkdir -p "$out"
rm -f "$out"/*.png "$out"/*.txt
home=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2> /dev/null; done
  rm -rf "$home"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to the pipe.
mkfifo "$home/displayfd"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3> "$home/displayfd" 2> "$out/xvfb.txt" &
pids+=($!)
read -r -t 10 num < "$home/displayfd" || { echo "tryout.sh: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$num"
echo "display $DISPLAY (Xvfb 1920x1080x24)"
if [ $wm = 1 ]; then
  openbox > "$out/wm.txt" 2>&1 &
  pids+=($!)
  sleep 1
  echo "window manager: openbox"
fi

env_pad=()
[ $pad = 1 ] && env_pad=(KZ_VIRTUAL_PAD=32767,0)
env XDG_DATA_HOME="$home" "${env_pad[@]}" "$root/build/app/showcase" > "$out/stdout.txt" 2> "$out/stderr.txt" &
game=$!
pids+=("$game")

win=$(xdotool search --sync --onlyvisible --class showcase 2> /dev/null | head -1)
if [ -z "$win" ]; then echo "no window appeared"; exit 1; fi
geometry=$(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')
title=$(xprop -id "$win" _NET_WM_NAME | sed 's/.*= //')
echo "window $win: client size $geometry, title $title"
xwininfo -id "$win" -frame | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} END{print "  frame at " x "," y}'

shot() {  # shot NAME: screenshot of the window; prints its mean brightness and how many colours
  timeout 15 import -window "$win" "$out/$1.png" 2> /dev/null
  printf '  %-12s mean %s, %s colours\n' "$1" \
    "$(convert "$out/$1.png" -colorspace gray -format '%[fx:mean]' info:)" \
    "$(convert "$out/$1.png" -format '%k' info:)"
}
# The share of pixels that changed between two screenshots.
changed() { compare -metric AE -fuzz 5% "$out/$1.png" "$out/$2.png" null: 2>&1 | awk -v n="$geometry" '{split(n,a,"x"); printf "%.1f%%", 100*$1/(a[1]*a[2])}'; }
hold() {  # hold KEY SECONDS
  xdotool keydown "$1"; sleep "$2"; xdotool keyup "$1"
}

sleep 1
echo "screenshots ($out):"
shot start
# Keys go through the X test extension to the focused window, as a keyboard's would.
if [ $wm = 1 ]; then xdotool windowactivate --sync "$win"; else xdotool windowfocus --sync "$win"; fi
sleep 0.3
# The camera follows the ship: flying moves the whole arena on screen.
shot still; sleep 0.5; shot still2
echo "  idle: $(changed still still2) of the window changed (chasers, particles)"
hold Right 0.6; shot right;  echo "  Right held 0.6 s: $(changed still2 right) changed"
hold s 0.6;     shot down;   echo "  S held 0.6 s: $(changed right down) changed"
hold Left 0.6;  shot left
hold w 0.6;     shot up;     echo "  Left, W held: $(changed down up) changed"
xdotool keydown space; sleep 0.3; shot fire; xdotool keyup space
echo "  space held: $(changed up fire) changed (shots)"
xdotool key Escape; sleep 0.4; shot paused
echo "  Escape: $(changed fire paused) changed (the pause menu)"
xdotool key Escape; sleep 0.4; shot resumed

# Resizing the window from outside (a user dragging its border).
xdotool windowsize "$win" 960 540; sleep 0.5
echo "  after a resize to 960x540: client $(xwininfo -id "$win" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')"
shot resized

echo "close: $close"
case "$close" in
  delete)
    $py - "$win" << 'EOF'
import sys
from Xlib import display, X, protocol
d = display.Display()
w = d.create_resource_object('window', int(sys.argv[1], 0))
p, k = d.intern_atom('WM_PROTOCOLS'), d.intern_atom('WM_DELETE_WINDOW')
print("  window's WM_PROTOCOLS:", " ".join(d.get_atom_name(a) for a in (w.get_wm_protocols() or [])))
w.send_event(protocol.event.ClientMessage(window=w, client_type=p, data=(32, [k, X.CurrentTime, 0, 0, 0])))
d.flush()
EOF
    ;;
  destroy) xdotool windowclose "$win" ;;
  wm)
    $py - "$win" << 'EOF'
import sys
from Xlib import display, X, protocol
d = display.Display()
root = d.screen().root
w = int(sys.argv[1], 0)
a = d.intern_atom('_NET_CLOSE_WINDOW')
root.send_event(protocol.event.ClientMessage(window=w, client_type=a, data=(32, [X.CurrentTime, 2, 0, 0, 0])),
                event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
d.flush()
EOF
    ;;
  *) echo "unknown close $close"; exit 2 ;;
esac
status=timeout
for _ in $(seq 100); do
  if ! kill -0 "$game" 2> /dev/null; then wait "$game"; status=$?; break; fi
  sleep 0.1
done
[ "$status" = timeout ] && kill "$game"
echo "exit status: $status"
echo "console (last lines):"
tail -n 6 "$out/stdout.txt" | sed 's/^/  /'
echo "errors on stderr (sound-card messages left out):"
grep -v -e '^ALSA lib' "$out/stderr.txt" | sed 's/^/  /' | head -20
grep -q -i -e 'X Error' -e 'Sanitizer' -e 'Segmentation' -e 'leak' -e 'FATAL' "$out/stdout.txt" "$out/stderr.txt" &&
  echo "  ** a crash, leak or X error was reported **"
echo "high-score file:"
if [ -f "$home/showcase/highscores.ini" ]; then sed 's/^/  /' "$home/showcase/highscores.ini"; else echo "  (none)"; fi
[ "$status" = 0 ]
