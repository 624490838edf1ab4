#!/bin/bash
# Quick-scan cost of deleted FAT32 folders that span many clusters (not part
# of the test run): FAT32 images of 512 MiB and 1 GiB with 4 KiB clusters,
# each holding per 256 MiB one folder filled a file at a time (150 files of
# 64 KiB, one mcopy each) and one copied whole with mcopy -s (300 files of
# 256 KiB: all the data first, the folder's later clusters after it), all
# deleted with mdeltree. The scan reads through the data that lies between
# such a folder's clusters once; its time should grow with the volume's
# size, not faster (the 1 GiB figure within about 2x the 512 MiB one).
#
#   bench/fat_folders_bench.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/bench) is configured in release mode and
# tests/scanprobe brought up to date there. RUNS (default 3) runs each; the
# medians are printed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build/bench}
work=${2:-$(mktemp -d /tmp/fat_folders_bench.XXXXXX)}
runs=${RUNS:-3}
probe=$build/tests/scanprobe
export LC_ALL=C.UTF-8 MTOOLS_SKIP_CHECK=1

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target scanprobe -j "${JOBS:-3}" >/dev/null
for tool in mkfs.fat mcopy mdeltree python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
mkdir -p "$work"

median() {
  sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

make_image() {
  local img=$1 mib=$2 stage=$work/stage sets=$(($2 / 256))
  truncate -s "${mib}M" "$img"
  mkfs.fat -F 32 -s 8 -S 512 "$img" >/dev/null
  rm -rf "$stage"
  mkdir -p "$stage"
  head -c 65536 /dev/urandom >"$stage/small"
  for ((s = 0; s < sets; s++)); do
    mmd -i "$img" "::/One by one $s"
    for ((i = 0; i < 150; i++)); do
      mcopy -i "$img" "$stage/small" "::/One by one $s/Photo number $i of set $s.jpg"
    done
    mkdir -p "$stage/Copied whole $s"
    for ((i = 0; i < 300; i++)); do
      head -c 262144 /dev/urandom >"$stage/Copied whole $s/Copied picture $i.jpg"
    done
    mcopy -s -i "$img" "$stage/Copied whole $s" ::/
    rm -rf "$stage/Copied whole $s"
  done
  for ((s = 0; s < sets; s++)); do
    mdeltree -i "$img" "::/One by one $s" "::/Copied whole $s"
  done
  rm -rf "$stage"
}

summary=()
for mib in 512 1024; do
  img=$work/fat32_$mib.img
  [[ -f $img ]] || make_image "$img" "$mib"
  printf '[machine]\n[drive 0]\nimage = %s\n[volume D]\nextent = 0 0 %s\n' \
    "$img" "$(stat -c %s "$img")" >"$work/$mib.ini"
  : >"$work/${mib}_probe.txt"
  for (( i = 1; i <= runs; i++ )); do
    VESTERLY_MACHINE=$work/$mib.ini python3 "$here/measure.py" scanprobe \
      "$probe" --volume D: --no-content | tee -a "$work/${mib}_probe.txt"
  done
  found=$(tail -1 "$work/${mib}_probe.txt" | sed -n 's/.*lines=\([0-9]*\).*/\1/p')
  seconds=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' "$work/${mib}_probe.txt" | median)
  summary+=("$mib MiB: scanprobe $seconds s, $found lines (expected $((mib / 256 * 452)))")
done

echo "== summary (medians of $runs runs)"
printf '%s\n' "${summary[@]}"
echo "work folder: $work (remove it when done)"
