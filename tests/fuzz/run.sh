#!/usr/bin/env bash
# Runs the fuzz target for SECONDS on one core, starting from the seed corpus; fails on
# any finding (crash, leak, undefined behaviour, broken contract, timeout, memory blow-up).
# Usage: tests/fuzz/run.sh path/to/fuzz_conversion SECONDS [extra libFuzzer options...]
# New corpus entries and findings stay next to the binary: corpus/ and findings/.
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 FUZZ_BINARY SECONDS [libFuzzer options...]" >&2
  exit 2
fi
binary=$1
seconds=$2
shift 2
seeds="$(cd "$(dirname "$0")" && pwd)/corpus"
work="$(cd "$(dirname "$binary")" && pwd)"
mkdir -p "$work/corpus" "$work/findings"

status=0
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1024 \
    -print_final_stats=1 -artifact_prefix="$work/findings/" "$@" "$work/corpus" "$seeds" || status=$?
if [ "$status" -ne 0 ]; then
  echo "fuzzing found a problem (exit $status); the input is in $work/findings/" >&2
  exit 1
fi
echo "fuzzing: no findings in $seconds seconds"
