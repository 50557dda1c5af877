#!/bin/sh
# Installs what is missing, builds Pellix and pellix-search and starts Pellix with the shipped dictionary and tables.
set -e
cd "$(dirname "$0")/.."
sh tools/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DPELLIX_TESTS=OFF >/dev/null
cmake --build build -j2 --target pellix pellix-search pellix_data
exec ./build/pellix
