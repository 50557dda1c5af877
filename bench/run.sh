#!/bin/sh
# Runs every benchmark: builds the extension, pellix-search, the dictionary generator and the
# approximate/phonetic search benchmark in an optimised build, generates the benchmark
# dictionaries under /tmp (never into the source tree), then times the plain search in
# process against a SIMD scan floor, every mode of pellix-search against rg, plain
# searches against grep and rg (inside tclsh, and as whole pellix-search processes), the
# approximate and phonetic searches, the display of 1000 hits in a Tk text widget and
# Tibetan script for 1000 headers (under a virtual X display when none is set), and last
# measures the recall and precision of the shipped tables on the real dictionaries (the
# fifty queries of precision.tcl and the learner query set of queries.md).
#
#   sh bench/run.sh            build directory: build-bench (or $PELLIX_BENCH_BUILD)
#
# The generated dictionaries go to /tmp/pellix-bench-data (or $PELLIX_BENCH_DATA), among them
# one of 1 GB when the disk there has room for it; the real ones are read from ../shared/data
# (or $PELLIX_SHARED_DATA).
#
# PELLIX_BENCH_BEFORE=path/to/pellix.so adds an earlier build of the extension to the plain
# search table, measured in the same run (for before/after figures), e.g. one built from
# another checkout with  cmake --build OTHER/build --target pellix_extension.
set -e
cd "$(dirname "$0")/.."
BUILD=${PELLIX_BENCH_BUILD:-build-bench}

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DPELLIX_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j2 --target pellix_extension pellix-search pellix_bench_process_time pellix_make_dictionary pellix_bench_approx_phon pellix_bench_split pellix_bench_plain \
  pellix_bench_formats pellix_bench_later_search >/dev/null

DATA=${PELLIX_BENCH_DATA:-/tmp/pellix-bench-data}
mkdir -p "$DATA"
# 64 MB with LF line ends and a few UTF-8 letters (a UTF-8 dictionary), the same words with
# Latin-1 letters and with none (ASCII); 16 MB with CR LF and Latin-1 letters.
[ -f "$DATA/generated-64m.txt" ] || "$BUILD/pellix_make_dictionary" "$DATA/generated-64m.txt" 67108864
[ -f "$DATA/generated-64m-latin1.txt" ] || \
  "$BUILD/pellix_make_dictionary" "$DATA/generated-64m-latin1.txt" 67108864 --latin1
[ -f "$DATA/generated-64m-ascii.txt" ] || \
  "$BUILD/pellix_make_dictionary" "$DATA/generated-64m-ascii.txt" 67108864 --ascii
[ -f "$DATA/generated-16m-crlf-latin1.txt" ] || \
  "$BUILD/pellix_make_dictionary" "$DATA/generated-16m-crlf-latin1.txt" 16777216 --crlf --latin1 --seed 7

# 1 GB, when 3 GB are free there (the file, and room for everything else).
LARGE=""
if [ -f "$DATA/generated-1g.txt" ]; then
  LARGE="$DATA/generated-1g.txt"
elif [ "$(df -Pk "$DATA" | awk 'NR == 2 {print $4}')" -gt 3145728 ]; then
  "$BUILD/pellix_make_dictionary" "$DATA/generated-1g.txt" 1073741824 --seed 3
  LARGE="$DATA/generated-1g.txt"
else
  echo "less than 3 GB free in $DATA: no 1 GB dictionary"
fi

# The real dictionaries, when ../shared/data exists (or $PELLIX_SHARED_DATA names them).
SHARED=${PELLIX_SHARED_DATA:-../shared/data}
REAL=""
for f in "$SHARED"/*.txt; do
  [ -f "$f" ] && REAL="$REAL $f"
done
FILES="$DATA/generated-64m.txt $DATA/generated-16m-crlf-latin1.txt$REAL"
PLAIN="$DATA/generated-64m-ascii.txt $DATA/generated-64m-latin1.txt $FILES"

echo "== Plain search in process against a SIMD scan floor measured in the same rounds (hit limit 1000)"
"$BUILD/pellix_bench_plain" $DATA/generated-64m.txt $LARGE

echo
echo "== Every mode of pellix-search against rg, whole processes, paired rounds"
MODES=""
[ -f "$SHARED/jim-valby.txt" ] && MODES="$SHARED/jim-valby.txt"
tclsh bench/search_modes_bench.tcl "$BUILD/pellix_bench_process_time" "$BUILD/pellix-search" lib \
  $MODES "$DATA/generated-64m.txt" $LARGE

echo

echo "== Plain search: zolfen search vs grep -ic and rg -ic (median of 5 runs, ms)"
BEFORE=""
[ -n "$PELLIX_BENCH_BEFORE" ] && BEFORE="-before $PELLIX_BENCH_BEFORE"
tclsh bench/engine_bench.tcl "$BUILD/lib/pellix.so" $BEFORE $PLAIN

echo
echo "== pellix-search -c -a anywhere vs rg -ic and grep -ic, whole processes (median of 15 runs, ms)"
tclsh bench/search_command_bench.tcl "$BUILD/pellix_bench_process_time" "$BUILD/pellix-search" $FILES

echo
echo "== Approximate and phonetic searches with the shipped tables: before the converted-header caches, the first search (building them) and later ones, vs rg -ic the (median of 5 runs), and the caches' memory"
"$BUILD/pellix_bench_approx_phon" lib $FILES

echo
echo "== The later approximate and phonetic searches in microseconds (median of 41 runs)"
for f in $FILES; do
  echo "$(basename "$f"):"
  "$BUILD/pellix_bench_later_search" lib "$f"
done

echo
echo "== Splitting a text of 2000 syllables into words: the syllable trie of all headers, the split (median of 9 and 15 runs)"
if [ -n "$REAL" ]; then
  "$BUILD/pellix_bench_split" $REAL
else
  "$BUILD/pellix_bench_split" lib/dictiona.txt
fi

echo
echo "== Display of 1000 hits into a Tk text widget"
if [ -z "$DISPLAY" ]; then
  Xvfb :93 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null' EXIT
  export DISPLAY=:93
  sleep 1
fi
# A typical Wylie key, then "the" (many highlighted pieces per hit) as the heavy case.
SET="$DATA/generated-64m.txt ka $DATA/generated-64m.txt the"
for f in "$SHARED"/jim-valby.txt "$SHARED"/dan-martin.txt; do
  [ -f "$f" ] && SET="$SET $f the"
done
# After approximate and phonetic searches, the header spans the hits carry.
SET="$SET $DATA/generated-64m.txt approx:pa $DATA/generated-64m.txt phonetic:pa"
[ -f "$SHARED/jim-valby.txt" ] && SET="$SET $SHARED/jim-valby.txt approx:pa $SHARED/jim-valby.txt phonetic:pa"
# (The searches' trace lines, one for each search run before a display, are left out.)
wish bench/display_bench.tcl "$BUILD/lib/pellix.so" $SET | grep -v -e '^approxWylie ' -e '^-> '

echo
echo "== Tibetan script for 1000 headers: conversion, images cold and cached, display"
TIBETAN_FILES=""
for f in "$SHARED"/jim-valby.txt "$SHARED"/hopkins-2015.txt; do
  [ -f "$f" ] && TIBETAN_FILES="$TIBETAN_FILES $f"
done
wish bench/tibetan_bench.tcl "$BUILD/lib/pellix.so" ${TIBETAN_FILES:-lib/dictiona.txt}

echo
echo "== Keystroke to redraw of the shaped view of the input (Tibetan typed a character at a time)"
wish bench/tibetan_input_bench.tcl "$BUILD/lib/pellix.so" scripts/lib

echo
echo "== Wylie to Tibetan against an independent reference from the EWTS rules (real headers)"
if [ -d ../shared/data ] || [ -d ../../shared/data ] || [ -n "$PELLIX_SHARED_DATA" ]; then
  cmake --build "$BUILD" --target pellix_bench_tibetan_conversions >/dev/null
  sh bench/tibetan_agreement.sh | tail -1
fi

echo
echo "== Display of 1000 hits with and without Tibetan script (first screen, all images in)"
if [ -f "$SHARED/jim-valby.txt" ]; then
  wish bench/tibetan_display_bench.tcl "$BUILD/lib/pellix.so" "$SHARED/jim-valby.txt" ka
  wish bench/tibetan_display_bench.tcl "$BUILD/lib/pellix.so" "$SHARED/jim-valby.txt" ka 28
else
  wish bench/tibetan_display_bench.tcl "$BUILD/lib/pellix.so" "$DATA/generated-64m.txt" ka
fi

echo
echo "== Recall and precision of the shipped rule tables (50 queries per table and area)"
if [ -n "$REAL" ]; then
  # The report is on standard error; standard output carries each search's trace line.
  tclsh bench/precision.tcl "$BUILD/lib/pellix.so" lib $REAL 2>&1 >/dev/null
else
  echo "no real dictionaries in $SHARED: skipped"
fi

echo
echo "== The learner query set (bench/queries.md): recall, hits per query, rank of the entry"
if [ -n "$REAL" ]; then
  tclsh bench/query_report.tcl "$BUILD/lib/pellix.so" lib bench/learner_queries.txt -exact $REAL
else
  echo "no real dictionaries in $SHARED: skipped"
fi

echo
echo "== The published-systems query set (THL and KVP spellings, bench/queries.md): the phonetic tables"
if [ -n "$REAL" ]; then
  tclsh bench/query_report.tcl "$BUILD/lib/pellix.so" lib bench/phonetic_queries.txt -tables loose,precise $REAL
else
  echo "no real dictionaries in $SHARED: skipped"
fi

echo
echo "== Dictionary formats: jim-valby as its native file, a pipe file, StarDict and dictd (.dict.dz)"
if [ -f "$SHARED/jim-valby.txt" ]; then
  # The three other versions are made by the benchmark into the build directory.
  "$BUILD/pellix_bench_formats" "$SHARED/jim-valby.txt" "$DATA/formats" 7
else
  echo "no jim-valby.txt in ../shared/data: skipped"
fi
