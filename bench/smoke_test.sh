#!/usr/bin/env bash
# Smoke test of the benchmark programs: small versions of every generated program
# convert with exit status 0 (no zero-size arc, no unknown code), and the arc programs
# gain lines.
#   bench/smoke_test.sh GENERATOR CONVERTER
set -euo pipefail
generator=$1
convert=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$generator" --seed 7 --scale 0.002 "$dir" >"$dir/programs.txt"
failed=0
while read -r name lines bytes arcs; do
  limits=(--max-segment-length 1.0 --max-angle 10)
  [ "$name" = fine ] && limits=(--max-segment-length 0.01 --max-angle 1)
  status=0
  "$convert" --quiet "${limits[@]}" "$dir/$name.nc" "$dir/$name.out" 2>"$dir/err.txt" || status=$?
  out_lines=$(wc -l <"$dir/$name.out" 2>/dev/null || echo 0)
  if [ $status -ne 0 ]; then
    echo "FAIL $name: exit status $status"; cat "$dir/err.txt"; failed=$((failed + 1))
  elif [ "$arcs" -gt 0 ] && [ "$out_lines" -le $((lines + 6)) ]; then
    echo "FAIL $name: $out_lines output lines for $lines source lines and $arcs arcs"; failed=$((failed + 1))
  else
    echo "ok   $name: $lines lines, $bytes bytes, $arcs arcs -> $out_lines lines"
  fi
done <"$dir/programs.txt"
[ $failed -eq 0 ]
