#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and UBSan) and runs each for
# FUZZ_SECONDS seconds (default 60), one after the other, starting from the small seed
# corpus in fuzz/seeds. FUZZ_TARGETS="fuzz_search ..." runs only the named targets.
# New corpus entries go to a scratch directory, never into the checkout.
# Exits non-zero when a fuzzer finds a crash; the reproducer is left in $OUT.
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh --test
SECONDS_EACH=${FUZZ_SECONDS:-60}
BUILD=${FUZZ_BUILD:-build-fuzz}
OUT=${FUZZ_OUT:-/tmp/pellix-fuzz}
TARGETS=${FUZZ_TARGETS:-"fuzz_approx_load fuzz_phonetic_load fuzz_header_conversion fuzz_phonetic_input fuzz_search fuzz_display fuzz_format fuzz_tibetan_script fuzz_settings_reader fuzz_command_line fuzz_hit_printer fuzz_tibetan_image_sizes fuzz_export fuzz_stardict fuzz_dictd fuzz_dictzip fuzz_line_format fuzz_text_split fuzz_instance_request fuzz_header_index"}

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DPELLIX_FUZZ=ON -DPELLIX_TESTS=OFF \
  -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$BUILD" -j2 --target $TARGETS

status=0
for t in $TARGETS; do
  mkdir -p "$OUT/$t/corpus" "$OUT/$t/artifacts"
  log="$OUT/$t/log"
  if "$BUILD/$t" -max_total_time="$SECONDS_EACH" -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$OUT/$t/artifacts/" "$OUT/$t/corpus" $(ls -d "fuzz/seeds/$t" 2>/dev/null) >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$t: ${SECONDS_EACH}s, $runs executions, no finding"
  else
    echo "$t: FINDING, see $log and $OUT/$t/artifacts/ (run $BUILD/$t on the artifact to see the report)"
    status=1
  fi
done
exit $status
