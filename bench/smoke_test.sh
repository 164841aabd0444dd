#!/usr/bin/env bash
# Smoke test of the benchmark programs: small versions of every generated program
# (the huge one at a few MB) convert with exit status 0 (no zero-size arc, no unknown
# code) and without a note on standard error (no arc end off its circle), and the arc
# programs gain lines. The one note allowed is the legacy reading's on the mill program's
# XZ arcs.
#   bench/smoke_test.sh GENERATOR CONVERTER
set -euo pipefail
generator=$1
convert=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$generator" --seed 7 --scale 0.002 "$dir" >"$dir/programs.txt"
"$generator" --seed 7 --scale 0.0002 --programs huge "$dir" >>"$dir/programs.txt"
xz_note="XZ arcs turn as the legacy reading has them"
failed=0
while read -r name lines bytes arcs _; do
  options=(--max-segment-length 1.0 --max-angle 10 --reading legacy)
  [ "$name" = fine ] && options=(--max-segment-length 0.01 --max-angle 1 --reading legacy)
  [ "$name" = arcs ] && options=(--max-segment-length 1.0 --max-angle 10 --reading standard)
  status=0
  "$convert" --quiet "${options[@]}" "$dir/$name.nc" "$dir/$name.out" 2>"$dir/err.txt" || status=$?
  out_lines=0
  [ -f "$dir/$name.out" ] && out_lines=$(wc -l <"$dir/$name.out")
  notes=$(if [ "$name" = mill ]; then grep -v -F "$xz_note" "$dir/err.txt" || true; else cat "$dir/err.txt"; fi)
  if [ $status -ne 0 ]; then
    echo "FAIL $name: exit status $status"; cat "$dir/err.txt"; failed=$((failed + 1))
  elif [ -n "$notes" ]; then
    echo "FAIL $name: notes on standard error"; head -5 <<<"$notes"; failed=$((failed + 1))
  elif [ "$arcs" -gt 0 ] && [ "$out_lines" -le $((lines + 6)) ]; then
    echo "FAIL $name: $out_lines output lines for $lines source lines and $arcs arcs"; failed=$((failed + 1))
  else
    echo "ok   $name: $lines lines, $bytes bytes, $arcs arcs -> $out_lines lines"
  fi
done <"$dir/programs.txt"
[ $failed -eq 0 ]
