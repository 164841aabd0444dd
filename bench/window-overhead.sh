#!/usr/bin/env bash
# What the window's progress repaints add to a conversion run: builds a Release
# window_overhead (bench/window_overhead.cpp) and generate_programs, generates the "lines"
# program (2,000,000 CAM straight moves), starts Xvfb and converts it N times through the
# real window (QT_QPA_PLATFORM=xcb, so every repaint is painted and sent to the X server)
# and N times through RunConversion with a front end that repaints nothing, alternating;
# prints the medians, the overhead (allowed: 2%), where the window's time goes, and the
# X server's CPU time. Then the same once more on Qt's offscreen platform, for comparison.
#
#   bench/window-overhead.sh [--runs N] [--warmup N] [--seed N] [--scale F] [--cpu N]
#                            [--input FILE] [--data DIR] [--build DIR] [--no-offscreen]
#
#   --runs          timed runs of each kind; medians are quoted (default 5)
#   --warmup        untimed runs of each kind first (default 1)
#   --seed, --scale the generated program's seed and size factor (default 1 and 1)
#   --cpu           the core the benchmark runs on, through taskset (default 1); the X
#                   server is left to the others
#   --input         convert FILE instead of the generated program
#   --data          folder of the program and the outputs
#                   (default ${TMPDIR:-/tmp}/chordwright-window-seedN-scaleF)
#   --build         build folder (default build-winbench in the source tree)
#   --no-offscreen  skip the offscreen run
# Environment: BENCH_JOBS, parallel compile jobs (default: the number of cores).
# Exit status 1 when the window's overhead on the X server is over 2% (or a run fails).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
warmup=1
seed=1
scale=1
cpu=1
input=
data=
build="$root/build-winbench"
offscreen=1
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --input) input=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --no-offscreen) offscreen=0; shift ;;
    -h|--help) sed -n '2,24p' "$0"; exit 0 ;;
    *) echo "bench/window-overhead.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$data" ] || data="${TMPDIR:-/tmp}/chordwright-window-seed$seed-scale$scale"

# ---- Tools ----
need_apt=()
command -v Xvfb >/dev/null || need_apt+=(xvfb)
command -v taskset >/dev/null || need_apt+=(util-linux)
command -v cmake >/dev/null || need_apt+=(cmake)
command -v ninja >/dev/null || need_apt+=(ninja-build)
command -v c++ >/dev/null || need_apt+=(g++)
dpkg -s qt6-base-dev >/dev/null 2>&1 || need_apt+=(qt6-base-dev)
if [ ${#need_apt[@]} -gt 0 ]; then
  echo "Installing ${need_apt[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need_apt[@]}" >/dev/null
fi

# ---- Release build ----
echo "Building a Release window_overhead in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCHORDWRIGHT_BUILD_APP=ON -DCHORDWRIGHT_BUILD_TESTS=OFF -DCHORDWRIGHT_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${BENCH_JOBS:-$(nproc)}" --target window_overhead generate_programs >/dev/null
bench="$build/bench/window_overhead"
generator="$build/bench/generate_programs"

# ---- The program ----
mkdir -p "$data"
if [ -z "$input" ]; then
  input="$data/lines.nc"
  stamp="seed=$seed scale=$scale generator=$(sha256sum "$root/bench/generate_programs.cpp" | cut -c1-16)"
  if [ "$(cat "$data/stamp" 2>/dev/null)" != "$stamp" ] || [ ! -f "$input" ]; then
    echo "Generating the lines program in $data"
    rm -f "$data/stamp"
    "$generator" --seed "$seed" --scale "$scale" --programs lines "$data" >/dev/null
    echo "$stamp" >"$data/stamp"
  else
    echo "Reusing $input ($stamp)"
  fi
fi
[ -f "$input" ] || { echo "bench/window-overhead.sh: no such file $input" >&2; exit 2; }

if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$data/runtime"
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
fi
args=(--runs "$runs" --warmup "$warmup" --data "$data" "$input")

# ---- On the X server ----
# Xvfb picks a free display and writes its number to the pipe (-displayfd).
display_file="$data/display"
rm -f "$display_file"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>"$data/xvfb.log" &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$display_file" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { echo "Xvfb did not start:" >&2; cat "$data/xvfb.log" >&2; exit 1; }
  sleep 0.1
done
[ -s "$display_file" ] || { echo "Xvfb did not give a display" >&2; exit 1; }
display=":$(head -1 "$display_file")"

# CPU seconds (user + system) of a process so far.
cpu_seconds() { awk -v hz="$(getconf CLK_TCK)" '{ printf "%.2f", ($14 + $15) / hz }' "/proc/$1/stat"; }

echo "Load average before: $(cut -d' ' -f1-3 /proc/loadavg); kernel $(uname -r); $(nproc) cores; benchmark on core $cpu"
echo
echo "== On Xvfb $display (QT_QPA_PLATFORM=xcb) =="
xvfb_before=$(cpu_seconds "$xvfb_pid")
status=0
DISPLAY="$display" QT_QPA_PLATFORM=xcb taskset -c "$cpu" "$bench" "${args[@]}" || status=$?
xvfb_after=$(cpu_seconds "$xvfb_pid")
echo "Xvfb CPU time over the whole benchmark: $(awk -v a="$xvfb_before" -v b="$xvfb_after" 'BEGIN { printf "%.2f", b - a }') s" \
  "(warm-up, timed and breakdown window runs together: $((runs + warmup + 3)))"
kill "$xvfb_pid" 2>/dev/null || true
wait "$xvfb_pid" 2>/dev/null || true
trap - EXIT

if [ $offscreen -eq 1 ]; then
  echo
  echo "== Offscreen (QT_QPA_PLATFORM=offscreen: painted into memory, never shown) =="
  QT_QPA_PLATFORM=offscreen taskset -c "$cpu" "$bench" "${args[@]}" || true
fi
echo "Load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit $status
