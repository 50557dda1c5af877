#!/bin/sh
# Start-up time of the program: process start to first window mapped (target: under 250 ms),
# and the size of the binary.  Builds an optimised pellix in build-bench (or $PELLIX_BENCH_BUILD)
# and measures it on a display of its own; then, in paired rounds, a bare wish mapping one
# window against pellix with the shipped dictionary and with a generated one of 1 GB (made
# under /tmp/pellix-bench-data, or $PELLIX_BENCH_DATA, when the disk has room; targets 1.2x
# and 1.3x the bare wish).
#
# The moment measured is the same X event for both: the MapNotify that the X server sends on
# the root window when Tk maps a program's first top-level window (Tk's window manager code
# maps it and waits for that event, TkWmMapWindow). The bare wish maps "." with its label;
# pellix keeps "." withdrawn and maps its first view, built whole before it is mapped. What
# each draws into its window comes after that event, in both.
set -e
cd "$(dirname "$0")/.."
dir=${PELLIX_BENCH_BUILD:-build-bench}
n=${PELLIX_BENCH_DISPLAY:-93}
display=:$n
# Windows of another client on the same display would end measurements early.
if [ -e "/tmp/.X$n-lock" ]; then
  echo "display $display is in use: set PELLIX_BENCH_DISPLAY to a free number" >&2
  exit 1
fi
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DPELLIX_TESTS=OFF >/dev/null
cmake --build "$dir" -j2 --target pellix pellix_bench_startup pellix_make_dictionary >/dev/null
data=${PELLIX_BENCH_DATA:-/tmp/pellix-bench-data}
mkdir -p "$data"
large="$data/generated-1g.txt"
if [ ! -f "$large" ] && [ "$(df -Pk "$data" | awk 'NR == 2 {print $4}')" -gt 3145728 ]; then
  "$dir/pellix_make_dictionary" "$large" 1073741824 --seed 3
fi
bare=$(mktemp)
echo 'pack [label .l -text Pellix]' > "$bare"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -f "$bare"' EXIT
sleep 1
DISPLAY=$display "$dir/pellix_bench_startup" "$dir/pellix" "${1:-20}"
echo "paired rounds: a bare wish, pellix, pellix with 1 GB (process start to the MapNotify of the first top-level window)"
program="$(cd "$dir" && pwd)/pellix"
if [ -f "$large" ]; then
  DISPLAY=$display "$dir/pellix_bench_startup" "${1:-20}" -- "$(command -v wish)" "$bare" -- "$program" \
    -- "$program" "$large"
else
  DISPLAY=$display "$dir/pellix_bench_startup" "${1:-20}" -- "$(command -v wish)" "$bare" -- "$program"
fi
stripped=$(mktemp)
strip -o "$stripped" "$dir/pellix"
echo "stripped: $(wc -c < "$stripped") bytes"
rm -f "$stripped"
