#!/bin/sh
# Agreement of Pellix's Wylie-to-Tibetan conversion with an independent reference written
# from the EWTS rules (tools/ewts_reference/ewts_reference.py), over the distinct headers
# of the dictionaries given (by default those in ../shared/data, or PELLIX_SHARED_DATA). Prints the figure and
# the headers that differ. Needs python3 and the built bench tool:
#
#   cmake --build build --target pellix_bench_tibetan_conversions
#   sh bench/tibetan_agreement.sh [DICTIONARY...]
set -e
cd "$(dirname "$0")/.."
tool=$(find build -name pellix_bench_tibetan_conversions -type f | head -1)
[ -n "$tool" ] || { echo "build pellix_bench_tibetan_conversions first" >&2; exit 2; }
# The real dictionaries lie beside the checkout, or beside the folder of worktrees.
data=${PELLIX_SHARED_DATA:-../shared/data}
[ -d "$data" ] || data=../../shared/data
[ $# -gt 0 ] || set -- "$data"/*.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The header of each line: what comes before " - ", trimmed; each once.
for f in "$@"; do sed 's/ - .*//; s/^[ \t]*//; s/[ \t]*$//' "$f"; done | awk 'NF && !seen[$0]++' \
  > "$work/headers"
"$tool" < "$work/headers" | cut -f2 > "$work/pellix"
python3 tools/ewts_reference/ewts_reference.py < "$work/headers" > "$work/reference"
paste "$work/headers" "$work/pellix" "$work/reference" | awk -F'\t' '
  { n++
    # Both refusing a header (no EWTS) is agreement, whatever their messages say.
    if ($2 == $3 || ($2 ~ /^ERROR/ && $3 ~ /^ERROR/)) same++; else print "differs: " $1 }
  END { printf "%d headers, %d agree with the reference (%.3f %%), %d differ\n", n, same, 100 * same / n, n - same }'
