#!/bin/sh
# Checks the expected Tibetan of the conversion test table against m17n's bo-ewts input
# method, an independent EWTS converter. A development check only: the build and the tests
# never need m17n. Needs (Debian): m17n-db libm17n-dev python3.
#
#   sh tools/ewts_oracle/check.sh [TABLE]
#
# Each Wylie is given to the input method with a space after it (the method holds back a
# final r or l waiting for -i, and the space commits it); its output, put in canonical
# (NFD) order and without the closing tsheg, must equal the table's Tibetan column.
set -e
here=$(cd "$(dirname "$0")" && pwd)
table=${1:-$here/../../tests/engine/tibetan_words.txt}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O -o "$work/oracle" "$here/ewts_oracle.c" $(pkg-config --cflags --libs m17n-shell)
grep -v '^#' "$table" | grep . > "$work/table"
cut -f1 "$work/table" | sed 's/$/ /' | "$work/oracle" > "$work/oracle.out"
python3 - "$work/table" "$work/oracle.out" <<'PY'
import sys, unicodedata
rows = [l.rstrip('\n').split('\t') for l in open(sys.argv[1], encoding='utf-8')]
got = open(sys.argv[2], encoding='utf-8').read().split('\n')
same = 0
for (wylie, tibetan), oracle in zip(rows, got):
    oracle = unicodedata.normalize('NFD', oracle)
    if oracle.endswith('\u0f0b'):
        oracle = oracle[:-1]
    if oracle == tibetan:
        same += 1
    else:
        print('differs: %s  table %s  bo-ewts %s' % (wylie, tibetan, oracle))
print('%d lines, %d agree with bo-ewts, %d differ' % (len(rows), same, len(rows) - same))
sys.exit(0 if same == len(rows) else 1)
PY
