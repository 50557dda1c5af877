#!/bin/sh
# Installs what is missing, then builds and runs every test twice: an optimised build
# and an AddressSanitizer/UBSan build, both under a virtual X display.  Both suites always run;
# the exit status is non-zero when either failed.
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh --test

if [ -z "$DISPLAY" ]; then
  # A private folder for the server's log and its cookie (never a fixed name in /tmp, which
  # another user could have made a link), and a server that admits only holders of the
  # cookie. Others may pass through the folder but not list it: tests that drop to another
  # user (nobody) reach their own files below TMPDIR.
  PRIVATE=$(mktemp -d "${TMPDIR:-/tmp}/pellix-test.XXXXXXXX")
  chmod 711 "$PRIVATE"
  # The first display number that no other X server holds.
  n=97
  while [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done
  export XAUTHORITY="$PRIVATE/Xauthority"
  xauth -q -f "$XAUTHORITY" add ":$n" . "$(mcookie)"
  Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp -auth "$XAUTHORITY" >"$PRIVATE/xvfb.log" 2>&1 &
  XVFB_PID=$!
  trap 'kill $XVFB_PID 2>/dev/null; rm -rf "$PRIVATE"' EXIT
  export DISPLAY=:$n
  export TMPDIR="$PRIVATE"
  sleep 1
fi

# Tests are switched on explicitly: tools/run.sh configures build/ without them, and a suite
# that found no tests must not pass.
run_suite() {
  dir=$1; shift
  cmake -S . -B "$dir" -DPELLIX_TESTS=ON "$@" >/dev/null &&
  cmake --build "$dir" -j2 &&
  (cd "$dir" && ctest --output-on-failure --no-tests=error -j2)
}

status=0
run_suite build -DCMAKE_BUILD_TYPE=Release || status=1
run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DPELLIX_SANITIZE=ON || status=1
[ $status = 0 ] && echo "All tests passed (optimised and sanitizer builds)." || echo "Some tests failed." >&2
exit $status
