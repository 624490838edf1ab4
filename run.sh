#!/usr/bin/env bash
# Sets up the machine, builds the program folder and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release
exec build/release/Tolvane/Vesterly -desktop "$@"
