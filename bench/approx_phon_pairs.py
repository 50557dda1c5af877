#!/usr/bin/env python3
"""Two builds of pellix_bench_approx_phon in paired rounds, row by row.

    python3 bench/approx_phon_pairs.py [--rounds N] OLD_BENCH OLD_LIBDIR NEW_BENCH NEW_LIBDIR FILE...

Each round runs the old build, then the new one, on one file at a time (each with its own
rule tables: an older engine may not read the newer tables), so that both see the same load
of the machine. For every row of the benchmark (table, search, input: before, first, first1,
ahead, later, near, switch) it prints the median milliseconds of each build over the rounds
and the median of the rounds' new/old ratios, with the hit counts of both (which differ
where the tables or the rules changed what a query finds). The "built ahead" times are
compared the same way, as rows "ahead-build".
"""
import argparse
import re
import statistics
import subprocess
import sys

ROW = re.compile(r"^\s+(approx|phonetic)\s+(\S+)\s+(.+?)\s+(\d+)\s+([0-9.]+)\s+(-?[0-9.]+)(.*)$")
AHEAD = re.compile(r"built ahead: ([0-9.]+) ms")


def run(bench, libdir, path):
    """The rows of one run of bench on path: {(table, search, input): (hits, ms)}."""
    out = subprocess.run([bench, libdir, path], check=True, capture_output=True, text=True).stdout
    rows = {}
    for line in out.splitlines():
        m = ROW.match(line)
        if not m:
            continue
        table, search, query, hits, ms, _, rest = m.groups()
        rows[(table, search, query)] = (int(hits), float(ms))
        ahead = AHEAD.search(rest)
        if ahead:
            rows[(table, "ahead-build", query)] = (0, float(ahead.group(1)))
    return rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("old_bench")
    parser.add_argument("old_lib")
    parser.add_argument("new_bench")
    parser.add_argument("new_lib")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    for path in args.files:
        old_runs, new_runs = [], []
        for _ in range(args.rounds):
            old_runs.append(run(args.old_bench, args.old_lib, path))
            new_runs.append(run(args.new_bench, args.new_lib, path))
        print(f"{path}: {args.rounds} paired rounds (medians of each build's medians of 5 runs)")
        print(f"  {'table':<8} {'search':<11} {'input':<12} {'hits old/new':>14} {'old ms':>8} {'new ms':>8} {'new/old':>8}")
        for key in old_runs[0]:
            if not all(key in r for r in old_runs + new_runs):
                continue
            old_ms = [r[key][1] for r in old_runs]
            new_ms = [r[key][1] for r in new_runs]
            ratios = [n / o for o, n in zip(old_ms, new_ms) if o > 0]
            ratio = statistics.median(ratios) if ratios else float("nan")
            hits = f"{old_runs[0][key][0]}/{new_runs[0][key][0]}" if key[1] != "ahead-build" else ""
            print(f"  {key[0]:<8} {key[1]:<11} {key[2]:<12} {hits:>14} {statistics.median(old_ms):8.2f} "
                  f"{statistics.median(new_ms):8.2f} {ratio:8.3f}")
        sys.stdout.flush()


if __name__ == "__main__":
    main()
