#!/bin/sh
# Start-up time of the program: process start to first window mapped (target: under 250 ms),
# and the size of the binary.  Builds an optimised pellix in build-bench (or $PELLIX_BENCH_BUILD)
# and measures it on a display of its own.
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
cmake --build "$dir" -j2 --target pellix pellix_bench_startup >/dev/null
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null' EXIT
sleep 1
DISPLAY=$display "$dir/pellix_bench_startup" "$dir/pellix" "${1:-20}"
stripped=$(mktemp)
strip -o "$stripped" "$dir/pellix"
echo "stripped: $(wc -c < "$stripped") bytes"
rm -f "$stripped"
