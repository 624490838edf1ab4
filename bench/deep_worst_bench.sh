#!/bin/bash
# Deep-scan benchmark of the worst case for formats whose end is searched for
# (not part of the test run): images whose every sector begins with a ZIP, a
# PDF or an RTF start and hold no end, against an image of zeros, at 8, 16
# and 64 MiB. The scan's time must grow with the size, not with its square.
#
#   bench/deep_worst_bench.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/bench) is configured in release mode and scanprobe
# with the engine brought up to date there. WORK_DIR keeps the images.
# RUNS (default 3) runs of each; medians are given. SIZES overrides the sizes.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build/bench}
work=${2:-$(mktemp -d /tmp/deep_worst_bench.XXXXXX)}
runs=${RUNS:-3}
sizes=${SIZES:-8 16 64}
probe=$build/tests/scanprobe

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j3 --target scanprobe Wendmoor >/dev/null
mkdir -p "$work"

median() {
  sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

printf '%-6s' "MiB"
for kind in zeros zip pdf rtf; do printf '%10s' "$kind"; done
printf '\n'
for size in $sizes; do
  printf '%-6s' "$size"
  for kind in zeros zip pdf rtf; do
    img=$work/$kind-$size.img
    [[ -f $img ]] || python3 "$here/make_worst_image.py" "$img" "$size" "$kind"
    ini=$work/$kind-$size.ini
    printf '[machine]\n[drive 0]\nimage = %s\n[volume D]\nextent = 0 0 %s\n' \
      "$img" "$(stat -c %s "$img")" >"$ini"
    : >"$work/times.txt"
    for (( i = 1; i <= runs; i++ )); do
      VESTERLY_MACHINE=$ini python3 "$here/measure.py" "$kind-$size" \
        "$probe" --volume D: --deep --no-content >>"$work/times.txt"
    done
    if grep -qv 'status=0' "$work/times.txt"; then
      echo "scan failed: $(cat "$work/times.txt")" >&2
      exit 1
    fi
    printf '%10s' "$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' "$work/times.txt" | median)"
  done
  printf '\n'
done
echo "seconds, medians of $runs runs; work folder: $work (remove it when done)"
