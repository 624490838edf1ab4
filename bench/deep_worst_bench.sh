#!/bin/bash
# Deep-scan benchmark of the worst case for every recogniser (not part of the
# test run): images whose every sector begins with a start of one format,
# each start's walk running on through the sectors after it or its end being
# searched for, and no end following (bench/make_worst_image.py), against an
# image of zeros, at 8, 16 and 64 MiB. The scan's time must grow with the
# size, not with its square: one row per format, with the ratios of the
# largest size to the one before and to zeros, and the peak memory there.
#
#   bench/deep_worst_bench.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/bench) is configured in release mode and scanprobe
# with the engine brought up to date there. WORK_DIR keeps the images.
# RUNS (default 3) runs of each; medians are given. SIZES overrides the sizes,
# KINDS the formats; a run longer than TIMEOUT seconds (default 300) is cut
# and shown as >TIMEOUT.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build/bench}
work=${2:-$(mktemp -d /tmp/deep_worst_bench.XXXXXX)}
runs=${RUNS:-3}
sizes=${SIZES:-8 16 64}
timeout=${TIMEOUT:-300}
kinds=${KINDS:-jpeg png gif bmp tiff tiff64k tiff1m webp mp3 wav flac ogg pdf ole2 ole2hdr ooxml odf rtf mp4 avi mkv flv flvmeta zip rar 7z gzip gzmeet rtfbin mp4stco mp4tables pdfeof webpend wavfmt zip64 gzback}
probe=$build/tests/scanprobe

if [[ ! -f $build/CMakeCache.txt ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" -j3 --target scanprobe Wendmoor >/dev/null
mkdir -p "$work"

median() {
  sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# Median seconds and peak memory (MiB) of the scan of KIND at SIZE MiB, or
# ">TIMEOUT" when a run was cut.
scan() {
  local kind=$1 size=$2
  local img=$work/$kind-$size.img ini=$work/$kind-$size.ini
  [[ -f $img ]] || python3 "$here/make_worst_image.py" "$img" "$size" "$kind"
  printf '[machine]\n[drive 0]\nimage = %s\n[volume D]\nextent = 0 0 %s\n' \
    "$img" "$(stat -c %s "$img")" >"$ini"
  : >"$work/times.txt"
  for (( i = 1; i <= runs; i++ )); do
    VESTERLY_MACHINE=$ini python3 "$here/measure.py" "$kind-$size" \
      timeout "$timeout" "$probe" --volume D: --deep --no-content >>"$work/times.txt" || true
    if grep -q 'status=124' "$work/times.txt"; then
      echo ">$timeout -"
      return
    fi
  done
  if grep -qv 'status=0' "$work/times.txt"; then
    echo "scan failed: $(cat "$work/times.txt")" >&2
    echo "failed -"
    return
  fi
  echo "$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' "$work/times.txt" | median)" \
    "$(sed -n 's/.*max_rss_mib=\([0-9.]*\).*/\1/p' "$work/times.txt" | median)"
}

ratio() {
  if [[ $1 == [\>f]* || $2 == [\>f]* ]]; then
    echo "-"
  else
    awk -v a="$1" -v b="$2" 'BEGIN {printf "%.1f", a / b}'
  fi
}

declare -A zeros
for size in $sizes; do
  read -r zeros[$size] _ < <(scan zeros "$size")
done
last=${sizes##* }
before=$(echo "$sizes" | awk '{print $(NF - 1)}')

printf '%-7s' "MiB"
for size in $sizes; do printf '%9s' "$size"; done
printf '%9s%9s%9s\n' "$last/$before" "/zeros" "MiB rss"
printf '%-7s' "zeros"
for size in $sizes; do printf '%9s' "${zeros[$size]}"; done
printf '\n'
for kind in $kinds; do
  printf '%-7s' "$kind"
  declare -A t=()
  rss=-
  for size in $sizes; do
    read -r t[$size] rss < <(scan "$kind" "$size")
    printf '%9s' "${t[$size]}"
  done
  printf '%9s%9s%9s\n' "$(ratio "${t[$last]}" "${t[$before]}")" \
    "$(ratio "${t[$last]}" "${zeros[$last]}")" "$rss"
done
echo "seconds, medians of $runs runs (program start included); work folder: $work (remove it when done)"
