#!/usr/bin/env bash
# Takes a screenshot of the chordwright window under a virtual X server.
#
#   scripts/window-screenshot.sh [output.png] [scale] [program.nc]
#
# output.png defaults to /tmp/chordwright-window.png; scale (default 1) is Qt's scale
# factor, e.g. 2 to see the window as on a high-DPI screen. With a program (e.g.
# examples/bracket.nc) the window opens its preview window too ("chordwright --preview"),
# and the screen is made large enough to show it. Installs xvfb and imagemagick
# with apt-get when they are missing, and builds the window (in build/, or $BUILD_DIR)
# when it is not built yet.
set -euo pipefail

output=${1:-/tmp/chordwright-window.png}
scale=${2:-1}
program=${3:-}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}

missing=()
command -v Xvfb >/dev/null || missing+=(xvfb)
command -v import >/dev/null || missing+=(imagemagick)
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
cleanup() {
  [[ -n ${app_pid:-} ]] && kill "$app_pid" 2>/dev/null || true
  [[ -n ${xvfb_pid:-} ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb ":$display" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X$display ]] && break; sleep 0.1; done

cp "$build/chordwright" "$scratch/chordwright"
DISPLAY=":$display" QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" HOME="$scratch" \
  XDG_CONFIG_HOME="$scratch/config" "$scratch/chordwright" ${program:+--preview "$program"} >/dev/null 2>&1 &
app_pid=$!
sleep 2
# The preview is converted and drawn in the background: a little longer for it.
[[ -z $program ]] || sleep 2
DISPLAY=":$display" import -window root "$output"
echo "$output"
