#!/usr/bin/env bash
# Builds the libFuzzer programs (clang, AddressSanitizer, UBSan) in build/fuzz
# and runs each for N seconds (default 60), starting from its seed corpus.
# New inputs go to build/fuzz/corpus/<name>; findings to build/fuzz/findings/<name>.
# Usage: fuzz/run_fuzzers.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(datlib text xml ntfs_record ntfs_volume fat_volume exfat_volume device bridge machine scan_cache
           result_file deep_carver bmp_header)
fi

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTOLVANE_FUZZ=ON >/dev/null
cmake --build build/fuzz --target "${targets[@]/#/fuzz_}"

status=0
for name in "${targets[@]}"; do
  work="build/fuzz/corpus/$name"
  findings="build/fuzz/findings/$name"
  mkdir -p "$work" "$findings"
  echo "== fuzz_$name for ${seconds}s"
  if ! build/fuzz/fuzz/fuzz_"$name" "$work" "fuzz/corpus/$name" \
        -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
        -artifact_prefix="$findings/" -print_final_stats=1; then
    echo "== fuzz_$name found a fault: see $findings"
    status=1
  fi
done
exit $status
