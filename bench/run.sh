#!/usr/bin/env bash
# The benchmark: builds a Release chordwright-convert, generates the benchmark programs
# (bench/generate_programs.cpp), converts each several times with one thread (pinned to
# one core) and with all threads (on every core), and prints a table of medians, one row
# a program and thread count, with the targets checked; then the previews of some programs
# and, where node and gcode-toolpath are installed, a peer converting the arcs program.
#
#   bench/run.sh [--runs N] [--seed N] [--scale F] [--cpu N] [--programs a,b,...]
#                [--threads LIST] [--previews a,b,...|none] [--peer] [--data DIR]
#                [--build DIR] [--keep]
#
#   --runs      conversions (and copies) per program and thread count; medians are
#               quoted (default 5)
#   --seed      generator seed (default 1)
#   --scale     multiplies the programs' sizes (default 1; e.g. 0.1 for a quick look)
#   --cpu       the core the one-thread runs and the copies are pinned to, through
#               taskset (default 1)
#   --programs  some of lines,mill,fine,long-line,long-comment,blank-lines,many-arcs,arcs
#               (default all of these), or huge: 10 GB (times --scale) of CAM lines with
#               a few arcs, made only when asked for. huge needs about 22 GB free in the
#               data folder (the program and one output); it is converted once per thread
#               count whatever --runs says, its output is not copied, and the program
#               stays in the data folder for the next run (delete it by hand).
#   --threads   the thread counts to run, among 1 and all (default 1,all): "all" passes
#               --threads with the number of cores and runs on every core. A converter
#               without --threads runs the one-thread rows only, without the option.
#               With both, the outputs must be the same (sha256) or the run fails.
#   --previews  the programs (among those run) whose previews are timed (default mill,arcs;
#               none for no preview rows): for each thread count, --preview FILE.png and
#               --preview FILE.svg with the conversion, and --preview-only --preview
#               FILE.png alone, at the default size (1600x1200)
#   --peer      install the npm package gcode-toolpath (with npm, into peer/ in the build
#               folder) if it is not there yet. Whenever node and that package are there,
#               and the arcs program is run, bench/peer_arcs.js converts it as well: the
#               package reads the program and the driver cuts every arc into the same
#               segments and writes them as G1 lines (one thread, pinned as above)
#   --data      folder of the generated programs and outputs
#               (default ${TMPDIR:-/tmp}/chordwright-bench-seedN-scaleF; programs of the
#               same seed, scale and generator found there are reused)
#   --build     build folder (default build-release in the source tree)
#   --keep      keep the last output of each program (default: deleted)
# Environment: BENCH_JOBS, parallel compile jobs (default: the number of cores).
#
# Limits: --max-segment-length 1.0 --max-angle 10 (fine: 0.01 and 1); the arcs program
# (relative centres) is read with --reading standard, the others (absolute centres, written
# for the converter's first reading) with --reading legacy.
#
# Columns: threads, source lines/s, arc segments/s (output lines - source lines - 6
# header lines + one for each source line holding arcs, which the segments replace),
# output MB/s (10^6 bytes), peak resident memory (/usr/bin/time %M), the memory allowed
# (64 MB + 4 x the program's longest line, whatever the number of lines), and conversion
# time / copy time, the copy being `cp` of the finished output, timed in the same run on
# the pinned core. Times are wall-clock medians; "cpu s" is the median user + system time
# (of every thread), a check on how much other work on the machine slowed a run.
# The previews' and the peer's rows: the same medians of time, cpu time and peak memory,
# the size of the picture (or of the peer's output), and the time against the program's
# conversion alone with the same threads ("x conv"; the peer's against one thread).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
runs=5
seed=1
scale=1
cpu=1
programs=lines,mill,fine,long-line,long-comment,blank-lines,many-arcs,arcs
threads=1,all
data=
build="$root/build-release"
keep=0
previews=mill,arcs
peer=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --scale) scale=$2; shift 2 ;;
    --cpu) cpu=$2; shift 2 ;;
    --programs) programs=$2; shift 2 ;;
    --threads) threads=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    --previews) previews=$2; shift 2 ;;
    --peer) peer=1; shift ;;
    -h|--help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "bench/run.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done
[ -n "$data" ] || data="${TMPDIR:-/tmp}/chordwright-bench-seed$seed-scale$scale"
for t in ${threads//,/ }; do
  case "$t" in
    1|all) ;;
    *) echo "bench/run.sh: --threads takes 1, all or 1,all, not $threads" >&2; exit 2 ;;
  esac
done

# ---- Tools ----
need_apt=()
[ -x /usr/bin/time ] || need_apt+=(time)
command -v taskset >/dev/null || need_apt+=(util-linux)
command -v cmake >/dev/null || need_apt+=(cmake)
command -v ninja >/dev/null || need_apt+=(ninja-build)
command -v c++ >/dev/null || need_apt+=(g++)
dpkg -s qt6-base-dev >/dev/null 2>&1 || need_apt+=(qt6-base-dev)  # the PNG preview
[ -f /usr/include/zlib.h ] || need_apt+=(zlib1g-dev)               # and its writer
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

# ---- The peer ----
# gcode-toolpath is installed only when asked for (--peer), with npm, into the build
# folder; its row is run whenever node and the package are there.
peer_prefix="$build/peer"
peer_ready=0
if [ $peer -eq 1 ] && [ ! -d "$peer_prefix/node_modules/gcode-toolpath" ]; then
  if command -v npm >/dev/null; then
    echo "Installing gcode-toolpath into $peer_prefix"
    mkdir -p "$peer_prefix"
    npm install --prefix "$peer_prefix" --no-audit --no-fund --no-save gcode-toolpath >/dev/null
  else
    echo "bench/run.sh: --peer needs npm (apt-get install npm)" >&2
    exit 1
  fi
fi
command -v node >/dev/null && [ -d "$peer_prefix/node_modules/gcode-toolpath" ] && peer_ready=1

# ---- Release build ----
echo "Building a Release chordwright-convert in $build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCHORDWRIGHT_BUILD_APP=OFF -DCHORDWRIGHT_BUILD_TESTS=OFF -DCHORDWRIGHT_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "${BENCH_JOBS:-$(nproc)}" --target chordwright-convert generate_programs >/dev/null
convert="$build/chordwright-convert"
generator="$build/bench/generate_programs"

# ---- Threads ----
# A converter without --threads refuses the option: it gets the one-thread rows only.
cores=$(nproc)
has_threads=0
"$convert" --threads 1 --version >/dev/null 2>&1 && has_threads=1
thread_rows=()
for t in ${threads//,/ }; do
  if [ "$t" = all ] && [ $has_threads -eq 0 ]; then
    echo "chordwright-convert has no --threads option: one-thread rows only"
    continue
  fi
  thread_rows+=("$t")
done
[ ${#thread_rows[@]} -gt 0 ] || { echo "bench/run.sh: no thread count to run" >&2; exit 1; }

# ---- Programs ----
# Made one by one as they are asked for; a change of seed, scale or generator removes the
# programs made before.
known="lines mill fine long-line long-comment blank-lines many-arcs arcs huge"
mkdir -p "$data"
stamp="seed=$seed scale=$scale generator=$(sha256sum "$root/bench/generate_programs.cpp" | cut -c1-16)"
if [ "$(cat "$data/stamp" 2>/dev/null)" != "$stamp" ]; then
  for p in $known; do rm -f "$data/$p.nc"; done
  rm -f "$data/programs.txt"
  echo "$stamp" >"$data/stamp"
fi
touch "$data/programs.txt"
missing=()
for p in ${programs//,/ }; do
  case " $known " in
    *" $p "*) ;;
    *) echo "bench/run.sh: unknown program $p" >&2; exit 2 ;;
  esac
  { [ -f "$data/$p.nc" ] && grep -q "^$p " "$data/programs.txt"; } || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [[ " ${missing[*]} " == *" huge "* ]]; then
    need_kb=$(awk -v s="$scale" 'BEGIN { printf "%.0f", 22e9 * s / 1024 }')
    free_kb=$(df -Pk "$data" | awk 'NR == 2 { print $4 }')
    if [ "$free_kb" -lt "$need_kb" ]; then
      echo "bench/run.sh: huge needs about $((need_kb / 1048576)) GB free in $data, which has $((free_kb / 1048576)) GB" >&2
      exit 1
    fi
  fi
  list=$(IFS=,; echo "${missing[*]}")
  echo "Generating $list in $data ($stamp)"
  "$generator" --seed "$seed" --scale "$scale" --programs "$list" "$data" >"$data/new.txt"
  grep -v -E "^($(IFS='|'; echo "${missing[*]}")) " "$data/programs.txt" >"$data/old.txt" || true
  cat "$data/old.txt" "$data/new.txt" >"$data/programs.txt"
  rm -f "$data/old.txt" "$data/new.txt"
else
  echo "Reusing the programs in $data ($stamp)"
fi

# ---- Measuring ----
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
now() { echo "${EPOCHREALTIME/,/.}"; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.6f", b - a }'; }

options_of() {
  case "$1" in
    fine) echo "--max-segment-length 0.01 --max-angle 1 --reading legacy" ;;
    arcs) echo "--max-segment-length 1.0 --max-angle 10 --reading standard" ;;
    *) echo "--max-segment-length 1.0 --max-angle 10 --reading legacy" ;;
  esac
}

cpu_model=$(grep -m1 '^model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')
echo
cpu_id=$(awk -F': *' '/^cpu family/ { f = $2 } /^model\t/ { m = $2 } /^cpu MHz/ { h = $2 } END { printf "family %s model %s, %.0f MHz", f, m, h }' /proc/cpuinfo)
echo "CPU: ${cpu_model:-unknown} ($cpu_id; $cores cores; one thread pinned to core $cpu, all threads on every core)"
echo "Compiler: $(c++ --version | head -1); kernel $(uname -r)"
echo "Seed $seed, scale $scale, $runs runs a program and thread count (huge: 1), medians; load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# Runs "$@" $program_runs times, each after removing the files of $fresh, and sets m_time,
# m_cpu and m_kb to the medians of wall time, user + system time and peak resident memory.
# The benchmark ends if the command fails; $1 names it in the message.
measure() {
  local what=$1 r t0 t1 status kb user sys times=() cpus=() kbs=()
  shift
  for ((r = 1; r <= program_runs; r++)); do
    rm -f "${fresh[@]}"
    t0=$(now)
    status=0
    /usr/bin/time -f "%M %U %S" -o "$data/time.txt" "$@" >"$data/stdout.txt" 2>"$data/stderr.txt" || status=$?
    t1=$(now)
    if [ $status -ne 0 ]; then
      echo "$what failed (exit $status):" >&2
      cat "$data/stderr.txt" >&2
      exit 1
    fi
    times+=("$(elapsed "$t0" "$t1")")
    read -r kb user sys < <(tail -1 "$data/time.txt")
    kbs+=("$kb")
    cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')")
  done
  m_time=$(printf '%s\n' "${times[@]}" | median)
  m_kb=$(printf '%s\n' "${kbs[@]}" | median)
  m_cpu=$(printf '%s\n' "${cpus[@]}" | median)
}

results=()
extra_rows=()  # the previews' and the peer's: program kind threads time cpu kb bytes conversion-time
declare -A one_thread_time segments_of
for p in ${programs//,/ }; do
  read -r _ in_lines in_bytes arcs longest < <(grep "^$p " "$data/programs.txt")
  in="$data/$p.nc"
  out="$data/$p.out"
  copy="$data/$p.copy"
  program_runs=$runs
  [ "$p" = huge ] && program_runs=1
  # shellcheck disable=SC2046
  set -- $(options_of "$p")
  first_sum=
  rows=()
  for t in "${thread_rows[@]}"; do
    if [ "$t" = all ]; then
      n=$cores
      run=("$convert" --threads "$cores")
    else
      n=1
      run=(taskset -c "$cpu" "$convert")
      [ $has_threads -eq 0 ] || run+=(--threads 1)
    fi
    fresh=("$out")
    measure "chordwright-convert on $p with $n thread(s)" "${run[@]}" --quiet "$@" "$in" "$out"
    # Every thread count must give the same output.
    if [ ${#thread_rows[@]} -gt 1 ]; then
      sum=$(sha256sum "$out" | cut -d' ' -f1)
      if [ -z "$first_sum" ]; then
        first_sum=$sum
      elif [ "$sum" != "$first_sum" ]; then
        echo "chordwright-convert: the output of $p with $n threads differs from the first thread count's" >&2
        exit 1
      fi
    fi
    t=$m_time kb=$m_kb tcpu=$m_cpu
    rows+=("$t $kb $tcpu $n")
    # The previews: PNG and SVG with the conversion, and PNG alone.
    if [[ ",$previews," == *",$p,"* ]]; then
      shown="$data/$p.preview-out"
      for kind in png svg png-alone; do
        picture="$data/$p.preview.${kind%-alone}"
        fresh=("$picture" "$shown")
        if [ "$kind" = png-alone ]; then
          measure "the preview of $p ($kind, $n thread(s))" "${run[@]}" --quiet "$@" --preview-only --preview "$picture" "$in"
        else
          measure "the preview of $p ($kind, $n thread(s))" "${run[@]}" --quiet "$@" --preview "$picture" "$in" "$shown"
        fi
        extra_rows+=("$p $kind $n $m_time $m_cpu $m_kb $(stat -c %s "$picture") $t $longest")
        [ $keep -eq 1 ] || rm -f "${fresh[@]}"
      done
    fi
    if [ "$n" -eq 1 ]; then one_thread_time[$p]=$t; fi
  done
  # The copy floor (not for huge: a second copy of its output would need another 11 GB).
  tc=0
  if [ "$p" != huge ]; then
    copy_times=()
    for ((r = 1; r <= runs; r++)); do
      rm -f "$copy"
      t0=$(now)
      taskset -c "$cpu" cp --reflink=never "$out" "$copy"
      t1=$(now)
      copy_times+=("$(elapsed "$t0" "$t1")")
    done
    rm -f "$copy"
    tc=$(printf '%s\n' "${copy_times[@]}" | median)
  fi
  out_bytes=$(stat -c %s "$out")
  out_lines=$(wc -l <"$out")
  segments_of[$p]=$((arcs > 0 ? out_lines - in_lines - 6 + arcs : 0))
  [ $keep -eq 1 ] || rm -f "$out"
  for row in "${rows[@]}"; do
    read -r t kb tcpu n <<<"$row"
    results+=("$p $n $in_lines $in_bytes $arcs $out_lines $out_bytes $t $tc $kb $tcpu $longest")
  done
done

# ---- The peer ----
peer_note=
if [[ ",$programs," != *",arcs,"* ]]; then
  peer_note="not run: the arcs program was not asked for"
elif [ $peer_ready -eq 0 ]; then
  peer_note="not run: needs node and gcode-toolpath (bench/run.sh --peer installs it)"
else
  program_runs=$runs
  out="$data/arcs.peer.out"
  fresh=("$out")
  measure "bench/peer_arcs.js on arcs" taskset -c "$cpu" node "$root/bench/peer_arcs.js" "$peer_prefix" \
    --max-segment-length 1.0 --max-angle 10 "$data/arcs.nc" "$out"
  read -r _ _ _ peer_segments <"$data/stdout.txt"
  extra_rows+=("arcs gcode-toolpath 1 $m_time $m_cpu $m_kb $(stat -c %s "$out") ${one_thread_time[arcs]:-0} 0")
  peer_note="gcode-toolpath $(node -p "require(require.resolve('gcode-toolpath/package.json', { paths: ['$peer_prefix'] })).version"), node $(node --version): $peer_segments segments, chordwright-convert ${segments_of[arcs]}"
  [ $keep -eq 1 ] || rm -f "$out"
fi
rm -f "$data/time.txt" "$data/stderr.txt" "$data/stdout.txt"
echo "Load average after the runs: $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# ---- Table and targets ----
printf '%s\n' "${results[@]}" | awk -v cores="$cores" -v has_threads="$has_threads" -v asked="$threads" '
function mb(b) { return b / 1e6 }
function rate(n, t) { return t > 0 ? n / t : 0 }
BEGIN {
  printf "%-13s %3s %10s %7s %10s %7s %11s %10s %9s %8s %8s %7s %8s %8s %6s\n", "program", "thr", "src lines",
    "in MB", "segments", "out MB", "src lines/s", "segs/s", "out MB/s", "time s", "cpu s", "cp s", "peak MB",
    "allowed", "t/cp"
}
{
  p = $1; n = $2; lines = $3; inb = $4; arcs = $5; outl = $6; outb = $7; t = $8; tc = $9; kb = $10; tcpu = $11
  longest = $12
  segs = arcs > 0 ? outl - lines - 6 + arcs : 0
  peak = kb * 1024 / 1e6; allowed = 64 * 1.048576 + 4 * mb(longest)
  ratio = tc > 0 ? t / tc : 0
  cp_text = "-"; ratio_text = "-"
  if (tc > 0) { cp_text = sprintf("%.3f", tc); ratio_text = sprintf("%.2f", ratio) }
  printf "%-13s %3d %10d %7.1f %10d %7.1f %11.0f %10.0f %9.1f %8.3f %8.2f %7s %8.1f %8.1f %6s\n", p, n, lines,
    mb(inb), segs, mb(outb), rate(lines, t), rate(segs, t), rate(mb(outb), t), t, tcpu, cp_text, peak, allowed,
    ratio_text
  row = p SUBSEP (n == 1 ? "1" : "all")
  if (!(p in seen)) { seen[p] = 1; order[++np] = p }
  have[row] = 1; T[row] = t; L[row] = rate(lines, t); S[row] = rate(segs, t); R[row] = ratio
  P[row] = peak; A[row] = allowed; IN[row] = inb
}
END {
  print ""
  print "Targets:"
  for (i = 1; i <= np; i++) {
    p = order[i]; one = p SUBSEP "1"; all = p SUBSEP "all"
    if (p == "lines" && (one in have))
      check(p ": source lines/s >= 2,000,000 with one thread", L[one] >= 2e6, sprintf("%.0f", L[one]))
    if (p == "mill" || p == "fine") {
      if (one in have)
        check(p ": segments/s >= 5,000,000 with one thread", S[one] >= 5e6, sprintf("%.0f", S[one]))
      if (all in have)
        check(p ": time <= 6 x copy with all threads", R[all] <= 6, sprintf("%.2f x", R[all]))
      else
        absent(p ": time <= 6 x copy with all threads", one, sprintf("one thread: %.2f x", R[one]))
    }
    if (p == "arcs") {
      if (one in have)
        check(p ": segments/s >= 11,000,000 with one thread", S[one] >= 11e6, sprintf("%.0f", S[one]))
      if (all in have)
        check(p ": segments/s >= 20,000,000 with all threads", S[all] >= 20e6, sprintf("%.0f", S[all]))
      else
        absent(p ": segments/s >= 20,000,000 with all threads", one, sprintf("one thread: %.0f", S[one]))
    }
    if ((p == "lines" || p == "blank-lines") && (one in have) && (all in have))
      check(p ": no arcs, all threads at least as fast as one", T[all] <= T[one],
            sprintf("%.3f s against %.3f s", T[all], T[one]))
    if ((p == "long-line" || p == "long-comment") && (one in have))
      check(p ": " sprintf("%.1f", IN[one] / 1e6) " MB line under 1 s with one thread", T[one] < 1,
            sprintf("%.3f s", T[one]))
    for (k = 1; k <= 2; k++) {
      row = k == 1 ? one : all
      if (row in have)
        check(p ": peak memory <= 64 MB + 4 x longest line" (k == 1 ? " (1 thread)" : " (all threads)"),
              P[row] <= A[row], sprintf("%.1f of %.1f MB", P[row], A[row]))
    }
  }
}
function check(what, ok, value) { printf "  %-4s %-68s %s\n", ok ? "met" : "MISS", what, value }
function absent(what, one, value) {
  why = has_threads ? "not run" : "not run: the converter has no --threads"
  printf "  %-4s %-68s %s\n", "n/a", what, why ((one in have) ? "; " value : "")
}
'

# ---- Previews and the peer ----
echo
printf '%-13s %-16s %3s %8s %8s %8s %9s %7s\n' program run thr "time s" "cpu s" "peak MB" "file MB" "x conv"
for row in "${extra_rows[@]}"; do
  read -r p kind n t tcpu kb bytes tconv longest <<<"$row"
  case "$kind" in
    png) label="--preview .png" ;;
    svg) label="--preview .svg" ;;
    png-alone) label="--preview-only" ;;
    *) label=$kind ;;
  esac
  awk -v p="$p" -v l="$label" -v n="$n" -v t="$t" -v c="$tcpu" -v kb="$kb" -v b="$bytes" -v tc="$tconv" \
    -v longest="$longest" 'BEGIN {
    ratio = tc > 0 ? sprintf("%.2f", t / tc) : "-"
    # The previews: with the conversion at most 1.5 times the conversion alone, alone at most
    # its time; the peer: no target.
    most = l == "--preview-only" ? 1.0 : l ~ /^--preview/ ? 1.5 : 0
    mark = most > 0 && tc > 0 ? (t / tc <= most ? "met" : "MISS") " <= " most : ""
    # Memory: 64 MB + 4 x the longest line + the picture (1600 x 1200 x 4 bytes).
    allowed = 64 * 1.048576 + 4 * longest / 1e6 + 1600 * 1200 * 4 / 1e6
    if (most > 0) mark = mark sprintf("; peak %s <= %.1f MB", kb * 1024 / 1e6 <= allowed ? "met" : "MISS", allowed)
    printf "%-13s %-16s %3d %8.3f %8.2f %8.1f %9.1f %7s %s\n", p, l, n, t, c, kb * 1024 / 1e6, b / 1e6, ratio, mark }'
done
[ ${#extra_rows[@]} -gt 0 ] || echo "(no preview rows: --previews none or no such program run)"
echo "Peer: $peer_note"
