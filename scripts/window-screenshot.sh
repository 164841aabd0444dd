#!/usr/bin/env bash
# Takes a screenshot of the chordwright window under a virtual X server.
#
#   scripts/window-screenshot.sh [options] [output.png] [scale] [program.nc]
#   scripts/window-screenshot.sh --docs
#
# output.png defaults to /tmp/chordwright-window.png; scale (default 1) is Qt's scale
# factor, e.g. 2 to see the window as on a high-DPI screen. With a program (e.g.
# examples/bracket.nc) the window opens its preview window too ("chordwright --preview"),
# and the screen is made large enough to show it. Options:
#
#   --input FILE      the window starts with FILE as its input ("chordwright FILE"); FILE
#                     is copied into /tmp/parts first, so a run writes nothing beside it
#   --keys "K ..."    keys pressed one after the other, a second apart, in the window shown
#                     last (xdotool's names: Return, Escape, alt+f, ...), before the shot
#   --reading NAME    the Reading the window starts with (legacy or standard)
#   --window TITLE    the shot of the one window whose title starts with TITLE (such as
#                     "Preview"), not of all the windows
#
# The shot is trimmed to the windows on the screen. --docs takes the screenshots of docs/
# that the README shows: the main window after a run, the question before an existing
# output is replaced, the notes box, and the preview from the top, the front and the side.
#
# Installs xvfb, imagemagick and xdotool with apt-get when they are missing, and builds the
# window (in build/, or $BUILD_DIR) when it is not built yet.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

if [[ ${1:-} == --docs ]]; then
  shot() { "$0" "$@"; }
  cd "$root"
  shot --input examples/bracket.nc --keys "Return" docs/window-after-run.png
  shot --input examples/bracket.nc --keys "Return Return" docs/window-replace-question.png
  shot --input examples/inch-flange.nc --reading legacy --keys "Return" docs/window-notes.png
  for view in top:t front:f side:s; do
    shot --window Preview --keys "alt+${view#*:}" "docs/preview-${view%:*}.png" 1 examples/bracket.nc
  done
  shot --window Preview --reading standard docs/preview-lathe.png 1 examples/lathe-pin.nc
  exit 0
fi

input=""
keys=""
reading=""
window=""
while [[ ${1:-} == --* ]]; do
  case $1 in
    --input) input=$2 ;;
    --keys) keys=$2 ;;
    --reading) reading=$2 ;;
    --window) window=$2 ;;
    *) echo "window-screenshot.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done

output=${1:-/tmp/chordwright-window.png}
scale=${2:-1}
program=${3:-}

missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v import >/dev/null || missing+=(imagemagick)
command -v xdotool >/dev/null || missing+=(xdotool)
if ((${#missing[@]})); then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

if [[ ! -x $build/chordwright ]]; then
  cmake -G Ninja -S "$root" -B "$build"
  ninja -C "$build" -j2 chordwright
fi

# A free display number, a screen twice the window's size at the chosen scale.
display=99
while [[ -e /tmp/.X11-unix/X$display || -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
screen_width=640
screen_height=360
if [[ -n $program ]]; then
  program=$(realpath "$program")
  screen_width=1000
  screen_height=760
fi
width=$(awk -v s="$scale" -v w="$screen_width" 'BEGIN { printf "%d", w * s }')
height=$(awk -v s="$scale" -v h="$screen_height" 'BEGIN { printf "%d", h * s }')

# The settings live in a scratch home, so the screenshot neither reads nor leaves any.
scratch=$(mktemp -d)
# The input in a folder of a plain name, as the window shows its path.
parts=/tmp/parts
[[ ! -e $parts ]] || parts=$(mktemp -d /tmp/parts.XXXXXX)
cleanup() {
  [[ -n ${app_pid:-} ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n ${xvfb_pid:-} ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch" "$parts"
}
trap cleanup EXIT
if [[ -n $reading ]]; then
  mkdir -p "$scratch/config/chordwright"
  printf '[Chordwright]\nReading=%s\n' "${reading^}" >"$scratch/config/chordwright/Data.ini"
fi
if [[ -n $input ]]; then
  mkdir -p "$parts"
  cp "$input" "$parts/$(basename "$input")"
  input=$parts/$(basename "$input")
fi

Xvfb ":$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done

cp "$build/chordwright" "$scratch/chordwright"
(cd "$scratch" && DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" HOME="$scratch" \
  XDG_CONFIG_HOME="$scratch/config" exec "$scratch/chordwright" ${program:+--preview "$program"} ${input:+"$input"} \
  >/dev/null 2>&1) &
app_pid=$!
sleep 2
# The preview is converted and drawn in the background: a little longer for it.
[[ -z $program ]] || sleep 2

# The window shown last: the one with the highest id among those on the screen.
last_window() {
  DISPLAY=":$display" xdotool search --onlyvisible --name '.' 2>/dev/null | sort -n | tail -1
}
for key in $keys; do
  DISPLAY=":$display" xdotool windowfocus --sync "$(last_window)" key "$key"
  sleep 1
done
[[ -z $program || -z $keys ]] || sleep 1

if [[ -n $window ]]; then
  id=$(DISPLAY=":$display" xdotool search --onlyvisible --name "^$window" | head -1)
  DISPLAY=":$display" import -window "$id" "$output"
else
  DISPLAY=":$display" import -window root "$scratch/screen.png"
  convert "$scratch/screen.png" -trim +repage "$output"
fi
echo "$output"
