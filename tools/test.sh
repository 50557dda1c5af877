#!/bin/sh
# Installs what is missing, then builds and runs every test twice: an optimised build
# and an AddressSanitizer/UBSan build, both under a virtual X display.
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh --test

if [ -z "$DISPLAY" ]; then
  Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/tmp/pellix-xvfb.log 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null' EXIT
  export DISPLAY=:97
  sleep 1
fi

run_suite() {
  dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j2
  (cd "$dir" && ctest --output-on-failure -j2)
}

run_suite build -DCMAKE_BUILD_TYPE=Release
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DPELLIX_SANITIZE=ON
