#!/bin/bash
# Result views under load (not part of the test run): the result trees fed
# 1,000,000 found files in batches of 1000, and the result list holding
# 1,000,000 rows loaded in pages, scrolled a page at a time.
#
#   bench/result_views_bench.sh [BUILD_DIR] [FILES] [ROWS]
#
# BUILD_DIR (default build/bench) is configured in release mode.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build/bench}

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target result_views_bench >/dev/null
"$build/bench/result_views_bench" "${2:-1000000}" "${3:-1000000}"
