#!/usr/bin/env bash
# The benchmark: builds a Release chordwright-convert, generates the benchmark programs
# (bench/generate_programs.cpp), converts each several times on one core and prints a
# table of medians, with the targets of the "Speed and memory at scale" issue checked.
#
#   bench/run.sh [--runs N] [--seed N] [--scale F] [--cpu N] [--programs a,b,...]
#                [--data DIR] [--build DIR] [--keep]
#
#   --runs      conversions (and copies) per program; medians are quoted (default 5)
#   --seed      generator seed (default 1)
#   --scale     multiplies the programs' sizes (default 1; e.g. 0.1 for a quick look)
#   --cpu       the core to run on, through taskset (default 1)
#   --programs  some of lines,mill,fine,long-line,long-comment,blank-lines,many-arcs
#               (default all)
#   --data      folder of the generated programs and outputs
#               (default ${TMPDIR:-/tmp}/chordwright-bench-seedN-scaleF; reused when it
#               holds programs of the same seed, scale and generator)
#   --build     build folder (default build-release in the source tree)
#   --keep      keep the last output of each program (default: deleted)
# Environment: BENCH_JOBS, parallel compile jobs (default: the number of cores).
#
# Columns: source lines/s, arc segments/s (output lines - source lines - 6 header lines
# + one for each source line holding arcs, which the segments replace), output MB/s (10^6
# bytes), peak resident memory (/usr/bin/time %M), the memory allowed (64 MB + 4 x the
# program's longest line, whatever the number of lines), and conversion time / copy time,
# the copy being `cp` of the finished output, timed in the same run on the same core.
# Times are wall-clock medians; "cpu s" is the median user + system time, a check on how
# much other work on the machine slowed a run.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
seed=1
scale=1
cpu=1
programs=lines,mill,fine,long-line,long-comment,blank-lines,many-arcs
data=
build="$root/build-release"
keep=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --programs) programs=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    -h|--help) sed -n '2,28p' "$0"; exit 0 ;;
    *) echo "bench/run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$data" ] || data="${TMPDIR:-/tmp}/chordwright-bench-seed$seed-scale$scale"

# ---- Tools ----
need_apt=()
[ -x /usr/bin/time ] || need_apt+=(time)
command -v taskset >/dev/null || need_apt+=(util-linux)
command -v cmake >/dev/null || need_apt+=(cmake)
command -v ninja >/dev/null || need_apt+=(ninja-build)
command -v c++ >/dev/null || need_apt+=(g++)
if [ ${#need_apt[@]} -gt 0 ]; then
  echo "Installing ${need_apt[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need_apt[@]}" >/dev/null
fi
if [ -z "${EPOCHREALTIME:-}" ]; then
  echo "bench/run.sh needs bash 5 (EPOCHREALTIME)" >&2
  exit 1
fi

# ---- Release build ----
echo "Building a Release chordwright-convert in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCHORDWRIGHT_BUILD_APP=OFF -DCHORDWRIGHT_BUILD_TESTS=OFF -DCHORDWRIGHT_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${BENCH_JOBS:-$(nproc)}" --target chordwright-convert generate_programs >/dev/null
convert="$build/chordwright-convert"
generator="$build/bench/generate_programs"

# ---- Programs ----
mkdir -p "$data"
stamp="seed=$seed scale=$scale generator=$(sha256sum "$root/bench/generate_programs.cpp" | cut -c1-16)"
all_there=1
for p in ${programs//,/ }; do [ -f "$data/$p.nc" ] || all_there=0; done
if [ "$(cat "$data/stamp" 2>/dev/null)" != "$stamp" ] || [ $all_there -eq 0 ] || [ ! -f "$data/programs.txt" ]; then
  echo "Generating the programs in $data"
  rm -f "$data/stamp"
  "$generator" --seed "$seed" --scale "$scale" "$data" >"$data/programs.txt"
  echo "$stamp" >"$data/stamp"
else
  echo "Reusing the programs in $data ($stamp)"
fi

# ---- Measuring ----
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
now() { echo "${EPOCHREALTIME/,/.}"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }

limits_of() {
  case "$1" in
    fine) echo "--max-segment-length 0.01 --max-angle 1" ;;
    mill) echo "--max-segment-length 1.0 --max-angle 10" ;;
    *) echo "--max-segment-length 1.0 --max-angle 10" ;;
  esac
}

cpu_model=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
echo
cpu_id=$(awk -F': *' '/^cpu family/ { f = $2 } /^model\t/ { m = $2 } /^cpu MHz/ { h = $2 } END { printf "family %s model %s, %.0f MHz", f, m, h }' /proc/cpuinfo)
echo "CPU: ${cpu_model:-unknown} ($cpu_id; $(nproc) cores; runs on core $cpu)"
echo "Compiler: $(c++ --version | head -1); kernel $(uname -r)"
echo "Seed $seed, scale $scale, $runs runs a program, medians; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo

results=()
for p in ${programs//,/ }; do
  read -r _ in_lines in_bytes arcs longest < <(grep "^$p " "$data/programs.txt")
  in="$data/$p.nc"
  out="$data/$p.out"
  copy="$data/$p.copy"
  # shellcheck disable=SC2046
  set -- $(limits_of "$p")
  conv_times=()
  cpu_times=()
  rss=()
  for ((r = 1; r <= runs; r++)); do
    rm -f "$out"
    t0=$(now)
    status=0
    /usr/bin/time -f "%M %U %S" -o "$data/time.txt" taskset -c "$cpu" "$convert" --quiet --threads 1 "$@" "$in" "$out" 2>"$data/stderr.txt" || status=$?
    t1=$(now)
    if [ $status -ne 0 ]; then
      echo "chordwright-convert failed on $p (exit $status):" >&2
      cat "$data/stderr.txt" >&2
      exit 1
    fi
    conv_times+=("$(elapsed "$t0" "$t1")")
    read -r kb user sys < <(tail -1 "$data/time.txt")
    rss+=("$kb")
    cpu_times+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')")
  done
  copy_times=()
  for ((r = 1; r <= runs; r++)); do
    rm -f "$copy"
    t0=$(now)
    taskset -c "$cpu" cp --reflink=never "$out" "$copy"
    t1=$(now)
    copy_times+=("$(elapsed "$t0" "$t1")")
  done
  rm -f "$copy"
  out_bytes=$(stat -c %s "$out")
  out_lines=$(wc -l <"$out")
  [ $keep -eq 1 ] || rm -f "$out"
  t=$(printf '%s\n' "${conv_times[@]}" | median)
  tc=$(printf '%s\n' "${copy_times[@]}" | median)
  kb=$(printf '%s\n' "${rss[@]}" | median)
  tcpu=$(printf '%s\n' "${cpu_times[@]}" | median)
  results+=("$p $in_lines $in_bytes $arcs $out_lines $out_bytes $t $tc $kb $tcpu $longest")
done
rm -f "$data/time.txt" "$data/stderr.txt"
echo "Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# ---- Table and targets ----
printf '%s\n' "${results[@]}" | awk '
function mb(b) { return b / 1e6 }
function rate(n, t) { return t > 0 ? n / t : 0 }
BEGIN {
  printf "%-13s %10s %7s %10s %7s %12s %10s %9s %8s %8s %8s %8s %8s %6s\n", "program", "src lines", "in MB",
    "segments", "out MB", "src lines/s", "segs/s", "out MB/s", "time s", "cpu s", "cp s", "peak MB", "allowed", "t/cp"
}
{
  p = $1; lines = $2; inb = $3; arcs = $4; outl = $5; outb = $6; t = $7; tc = $8; kb = $9; tcpu = $10; longest = $11
  segs = arcs > 0 ? outl - lines - 6 + arcs : 0
  peak = kb * 1024 / 1e6; allowed = 64 * 1.048576 + 4 * mb(longest)
  ratio = tc > 0 ? t / tc : 0
  printf "%-13s %10d %7.1f %10d %7.1f %12.0f %10.0f %9.1f %8.3f %8.2f %8.3f %8.1f %8.1f %6.2f\n", p, lines, mb(inb),
    segs, mb(outb), rate(lines, t), rate(segs, t), rate(mb(outb), t), t, tcpu, tc, peak, allowed, ratio
  name[NR] = p; T[NR] = t; L[NR] = rate(lines, t); S[NR] = rate(segs, t); R[NR] = ratio
  P[NR] = peak; A[NR] = allowed; IN[NR] = inb
}
END {
  print ""
  print "Targets:"
  for (i = 1; i <= NR; i++) {
    p = name[i]
    if (p == "lines")
      check(p ": source lines/s >= 2,000,000", L[i] >= 2e6, sprintf("%.0f", L[i]))
    if (p == "mill" || p == "fine") {
      check(p ": segments/s >= 5,000,000", S[i] >= 5e6, sprintf("%.0f", S[i]))
      check(p ": time <= 8 x copy", R[i] <= 8, sprintf("%.2f x", R[i]))
    }
    if (p == "long-line" || p == "long-comment")
      check(p ": " sprintf("%.1f", IN[i] / 1e6) " MB line under 1 s", T[i] < 1, sprintf("%.3f s", T[i]))
    check(p ": peak memory <= 64 MB + 4 x longest line", P[i] <= A[i], sprintf("%.1f of %.1f MB", P[i], A[i]))
  }
}
function check(what, ok, value) { printf "  %-4s %-48s %s\n", ok ? "met" : "MISS", what, value }
'
