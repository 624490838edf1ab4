#!/bin/bash
# The result page under load (not part of the test run): a scan that reports
# FILES found files at once; drain ticks, page loads, scrolling, view switches
# and the peak memory.
#
#   bench/result_page_bench.sh [BUILD_DIR] [FILES]
#
# BUILD_DIR (default build/bench) is configured in release mode.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build/bench}
skin=$(mktemp -d)
trap 'rm -rf "$skin"' EXIT

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target result_page_bench Resource extension_dat >/dev/null
cp -r "$top/resource/skin/." "$skin/"
"$build/bench/result_page_bench" "$skin" "$build/Tolvane" "${2:-1000000}"
