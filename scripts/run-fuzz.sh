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

# The largest input worth trying per format: enough for every record kind a
# few times over. Larger inputs only make each run slower (the readers are
# linear, so nothing is found at 64 KB that 8 KB does not show) and a target
# needs millions of runs.
max_len_of() {
  case "$1" in
    link_frames|ts_reply|ts_family_replies|bluetooth_devices|shapefile) echo 65536 ;;
    ini|gnss_profiles_ini|gnss_nmea|gnss_receivers|resource_script|ascii_import|geoid) echo 4096 ;;
    raw_log|ntrip_sourcetable|dxf_file|xbase|surface_file) echo 8192 ;;
    coordsys_dictionary|landxml) echo 16384 ;;
    settings_xml) echo 32768 ;;
    *) echo 8192 ;;
  esac
}

# The address sanitizer's quarantine holds freed memory back so a late use
# of it shows; 256 MB by default. One input here frees a few MB at most, so
# 32 MB still catches every use after free within an input, and the
# allocator stops touching fresh pages on every input (half the run time
# of the heavier targets).
# Handing freed pages back to the system (madvise) can stall for seconds on
# a loaded machine, which the five-second limit then reports as a hang of
# whatever input was running; the pages stay with the process instead.
export ASAN_OPTIONS="quarantine_size_mb=32:allocator_release_to_os_interval_ms=-1${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

for target in "$bin"/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target"); name=${name#fuzz_}
  work="$bin/corpus/$name"; artifacts="$bin/artifacts/$name-"
  mkdir -p "$work" "$(dirname "$artifacts")"
  dict=()
  [ -f "fuzz/dict/$name.dict" ] && dict=("-dict=fuzz/dict/$name.dict")
  echo "== $name: $seconds s"
  if ! "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=5 -max_len="$(max_len_of "$name")" \
        -print_final_stats=1 -artifact_prefix="$artifacts" "${dict[@]}" "$work" "fuzz/corpus/$name" \
        > "$bin/$name.log" 2>&1; then
    echo "   FAULT: see $bin/$name.log and $artifacts*"; status=1
  fi
  grep -E 'stat::number_of_executed_units|cov: ' "$bin/$name.log" | tail -2 | sed 's/^/   /'
done
exit $status
