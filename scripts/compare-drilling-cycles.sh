#!/usr/bin/env bash
# Compares the drilling cycles, move by move, with LinuxCNC's interpreter. For every program
# tests/drilling_cycles/NAME.ngc, the moves that `rs274 -g` makes of it (STRAIGHT_TRAVERSE,
# STRAIGHT_FEED, DWELL) are set beside the moves of the converter's output in the standard
# reading, and beside the fixture NAME.moves that the engine's tests check the converter
# against (so the fixtures can be checked against rs274 too). With --write the fixtures are
# written anew from rs274 instead.
#
# A move is "G0" or "G1" and its end point in mm (5 decimals), a dwell "G4" and its seconds;
# a move to the point where the tool already stands is left out on both sides. Two lists
# agree when they have the same moves in the same order and every coordinate is within
# 0.00011 mm (both sides round to 4 decimals), within 0.0013 mm for an inch program (rs274
# writes its 4 decimals in inches).
#
# Other programs named on the command line are compared with rs274 the same way (they have
# no fixture).
#
# Needs LinuxCNC's rs274 on the PATH; runnable by hand, not part of the test suite.
# Usage: scripts/compare-drilling-cycles.sh [--write] [--build FOLDER] [PROGRAM...]
set -euo pipefail

write=0
build=build
while [[ $# -gt 0 ]]; do
  case $1 in
    --write) write=1 ;;
    --build) build=$2; shift ;;
    *) break ;;
  esac
  shift
done
programs=()
for program in "$@"; do programs+=("$(realpath "$program")"); done
cd "$(dirname "$0")/.."
convert="$build/chordwright-convert"
((${#programs[@]})) || programs=(tests/drilling_cycles/*.ngc)
command -v rs274 >/dev/null || { echo "rs274 (LinuxCNC) is not on the PATH" >&2; exit 2; }
[[ -x $convert ]] || { echo "no converter at $convert: build it first" >&2; exit 2; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# rs274's canonical calls as moves; its lengths are in the program's units.
rs274_moves() {
  awk '
    /USE_LENGTH_UNITS\(CANON_UNITS_INCHES\)/ { f = 25.4; next }
    /USE_LENGTH_UNITS\(CANON_UNITS_MM\)/ { f = 1; next }
    /^executing$/ || /^ *[0-9]+ N/ {
      if ($0 !~ /STRAIGHT_TRAVERSE|STRAIGHT_FEED|DWELL/) next
      s = $0; sub(/^[^(]*\(/, "", s); sub(/\).*$/, "", s); n = split(s, v, ", *")
      if ($0 ~ /DWELL/) { printf "G4 P%.4f\n", v[1]; next }
      p = sprintf("%.5f %.5f %.5f", v[1] * f, v[2] * f, v[3] * f)
      if (p == last) next
      last = p
      print ($0 ~ /TRAVERSE/ ? "G0 " : "G1 ") p
      next
    }
    { print "rs274: " $0 > "/dev/stderr"; failed = 1 }
    END { exit failed }
  ' f=1
}

# The converter's output as moves: G0/G1 lines (G91 increments added up), G4 P lines.
output_moves() {
  tr -d '\r' | awk '
    /^\(/ { next }
    {
      move = ""; incremental_now = incremental
      for (i = 1; i <= NF; i++) {
        if ($i == "G90") incremental = 0
        if ($i == "G91") incremental = 1
        if ($i == "G0" || $i == "G1") move = $i
        if ($i == "G4") move = "G4"
      }
      if (move == "") next
      if (move == "G4") {
        for (i = 1; i <= NF; i++) if ($i ~ /^P/) printf "G4 P%.4f\n", substr($i, 2)
        next
      }
      for (i = 1; i <= NF; i++) {
        a = substr($i, 1, 1); v = substr($i, 2) + 0
        if (a == "X" || a == "Y" || a == "Z") pos[a] = incremental ? pos[a] + v : v
      }
      p = sprintf("%.5f %.5f %.5f", pos["X"], pos["Y"], pos["Z"])
      if (p == last) next
      last = p
      print move " " p
    }'
}

# Prints the largest difference of two move lists, or "differ" with the first move that does.
compare() {
  awk -v tol="$3" '
    NR == FNR { a[FNR] = $0; na = FNR; next }
    {
      nb = FNR
      if (FNR > na) next
      split(a[FNR], x, " "); split($0, y, " ")
      if (x[1] != y[1]) { if (!bad) bad = FNR; next }
      for (k = 2; k in x; k++) {
        if (x[1] == "G4") d = substr(x[k], 2) - substr(y[k], 2)
        else d = x[k] - y[k]
        if (d < 0) d = -d
        if (d > max) max = d
        if (d > tol && !bad) bad = FNR
      }
    }
    END {
      if (!bad && na != nb) bad = (na < nb ? na : nb) + 1
      if (bad) { printf "differ at move %d", bad; exit 1 }
      printf "%.5f", max
    }' "$1" "$2"
}

status=0
printf '%-22s %6s %6s  %-22s %s\n' case rs274 ours "largest difference (mm)" fixture
for program in "${programs[@]}"; do
  name=$(basename "$program" .ngc)
  fixture=$(dirname "$program")/$name.moves
  tolerance=0.00011
  grep -q G20 "$program" && tolerance=0.0013
  rs274 -g "$program" 2>&1 | rs274_moves >"$scratch/rs274" || { echo "$name: rs274 failed" >&2; status=1; continue; }
  if ((write)); then cp "$scratch/rs274" "$fixture"; fi
  rm -f "$scratch/out.nc"
  "$convert" --quiet --reading standard "$program" "$scratch/out.nc" || { echo "$name: conversion failed" >&2; status=1; continue; }
  output_moves <"$scratch/out.nc" >"$scratch/ours"
  result=$(compare "$scratch/rs274" "$scratch/ours" "$tolerance") || status=1
  fixture_result=none
  if [[ -f $fixture ]]; then
    fixture_result=same
    cmp -s "$scratch/rs274" "$fixture" || { fixture_result=differs; status=1; }
  fi
  printf '%-22s %6d %6d  %-22s %s\n' "$name" "$(wc -l <"$scratch/rs274")" "$(wc -l <"$scratch/ours")" "$result" \
    "$fixture_result"
done
exit $status
