#!/bin/bash
# Deep-scan benchmark (not part of the test run): a deep scan of a 2 GiB raw
# image against reading the image sequentially (cat image > /dev/null), the
# scan's pacing waits off, once with the image in the page cache (warm) and
# once read from the disk (cold: the image's cached pages are dropped before
# each run); and the scan's peak memory against the largest file it recovers.
# The program's own start and end (a deep scan of a 1 MiB image) are timed
# too, and the warm ratio is given again without them.
#
#   bench/deep_bench.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/bench) is configured in release mode and scanprobe
# with the engine brought up to date there. WORK_DIR keeps the image between
# runs. RUNS (default 3) alternating runs of each side; medians are compared.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build/bench}
work=${2:-$(mktemp -d /tmp/deep_bench.XXXXXX)}
runs=${RUNS:-3}
size_mib=${SIZE_MIB:-2048}
big_mib=${BIG_MIB:-64}
probe=$build/tests/scanprobe

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j3 --target scanprobe Wendmoor >/dev/null
mkdir -p "$work"

img=$work/deep.img
if [[ ! -f $img ]]; then
  python3 "$here/make_deep_image.py" "$img" "$size_mib" "$big_mib" >"$work/placed.txt"
fi
printf '[machine]\n[drive 0]\nimage = %s\n[volume D]\nextent = 0 0 %s\n' \
  "$img" "$(stat -c %s "$img")" >"$work/deep.ini"
echo "image: $(stat -c %s "$img") bytes, files placed: $(cat "$work/placed.txt")"
small=$work/small.img
[[ -f $small ]] || head -c $((1 << 20)) /dev/urandom >"$small"
printf '[machine]\n[drive 0]\nimage = %s\n[volume D]\nextent = 0 0 %s\n' \
  "$small" "$(stat -c %s "$small")" >"$work/small.ini"

# Drops the image's pages from the page cache (no root needed).
evict() {
  python3 -c 'import os, sys; fd = os.open(sys.argv[1], os.O_RDONLY); os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED); os.close(fd)' "$img"
}
median() {
  sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
seconds() { sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' "$1" | median; }

for mode in warm cold; do
  : >"$work/cat_$mode.txt"
  : >"$work/scan_$mode.txt"
  cat "$img" >/dev/null
  for (( i = 1; i <= runs; i++ )); do
    if [[ $mode == cold ]]; then evict; fi
    python3 "$here/measure.py" "cat-$mode" sh -c "cat '$img' >/dev/null" | tee -a "$work/cat_$mode.txt"
    if [[ $mode == cold ]]; then evict; fi
    VESTERLY_MACHINE=$work/deep.ini python3 "$here/measure.py" "deep-scan-$mode" \
      "$probe" --volume D: --deep --no-content | tee -a "$work/scan_$mode.txt"
  done
done
: >"$work/start.txt"
for (( i = 1; i <= runs; i++ )); do
  VESTERLY_MACHINE=$work/small.ini python3 "$here/measure.py" "program-start" \
    "$probe" --volume D: --deep --no-content | tee -a "$work/start.txt"
done
peak=$(sed -n 's/.*max_rss_mib=\([0-9.]*\).*/\1/p' "$work"/scan_*.txt | sort -g | tail -1)
found=$(tail -1 "$work/scan_warm.txt" | sed -n 's/.*lines=\([0-9]*\).*/\1/p')

echo "== summary (medians of $runs runs)"
python3 - "$(seconds "$work/cat_warm.txt")" "$(seconds "$work/scan_warm.txt")" \
  "$(seconds "$work/cat_cold.txt")" "$(seconds "$work/scan_cold.txt")" "$peak" "$big_mib" \
  "$found" "$(seconds "$work/start.txt")" <<'PY'
import sys
cat_w, scan_w, cat_c, scan_c, peak, big, found, start = (float(v) for v in sys.argv[1:9])
print(f"files recovered: {found:.0f}")
print(f"warm: cat {cat_w:.3f} s, deep scan {scan_w:.3f} s, "
      f"speed ratio scan/cat = {cat_w / scan_w:.2f} (target >= 0.80)")
print(f"program start and end {start:.3f} s; warm without them: "
      f"speed ratio = {cat_w / max(scan_w - start, 1e-3):.2f}")
print(f"cold: cat {cat_c:.3f} s, deep scan {scan_c:.3f} s, "
      f"speed ratio scan/cat = {cat_c / scan_c:.2f} (target >= 0.80)")
print(f"peak memory {peak:.1f} MiB, largest file {big:.0f} MiB: "
      f"{peak - big:.1f} MiB beside it (target < 64 MiB)")
PY
echo "work folder: $work (remove it when done)"
