#!/usr/bin/env bash
# Runs every fuzz target of a libFuzzer build for a while each:
#   scripts/run-fuzz.sh <build folder of the targets> <seconds each>
# New inputs go to <build>/corpus/<target>, beside the committed seeds in
# fuzz/corpus/<target>, which are only read; findings go to
# <build>/artifacts. Exits non-zero when any target found a fault.
set -uo pipefail
cd "$(dirname "$0")/.."
bin=${1:?build folder}
seconds=${2:-60}
status=0
for target in "$bin"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  work="$bin/corpus/$name"; artifacts="$bin/artifacts/$name-"
  mkdir -p "$work" "$(dirname "$artifacts")"
  dict=()
  [ -f "fuzz/dict/$name.dict" ] && dict=("-dict=fuzz/dict/$name.dict")
  echo "== $name: $seconds s"
  if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 -max_len=65536 \
        -print_final_stats=1 -artifact_prefix="$artifacts" "${dict[@]}" "$work" "fuzz/corpus/$name" \
        > "$bin/$name.log" 2>&1; then
    echo "   FAULT: see $bin/$name.log and $artifacts*"; status=1
  fi
  grep -E 'stat::number_of_executed_units|cov: ' "$bin/$name.log" | tail -2 | sed 's/^/   /'
done
exit $status
