#!/bin/bash
# exFAT quick scan of deleted folders read on past their files (not part of
# the test run): volumes of 256 MiB and 1 GiB (4 KiB clusters), each with
# one folder of 250 files (1 to 12 KiB, long names) per 16 MiB, the files
# copied in one at a time through FUSE, then every folder deleted whole. The
# scan's time (median of RUNS, default 3) should grow with the volume's size,
# about four times from the first to the second, and every file be found.
#
#   bench/exfat_folders_bench.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/bench) is configured in release mode unless it
# is configured already, and tests/scanprobe brought up to date there;
# WORK_DIR keeps the images. Needs root, a loop device and FUSE.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build/bench}
work=${2:-$(mktemp -d /tmp/exfat_folders_bench.XXXXXX)}
runs=${RUNS:-3}
probe=$build/tests/scanprobe
source "$top/tests/fixtures/fuse_release.sh"

[[ -f $build/CMakeCache.txt ]] ||
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target scanprobe -j "${JOBS:-3}" >/dev/null
for tool in mkfs.exfat mount.exfat-fuse fusermount losetup python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
mkdir -p "$work"

median() {
  sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# make IMAGE MIB: the volume, its folders filled and deleted.
make() {
  local img=$1 mib=$2 dev mnt=$work/mnt
  truncate -s "${mib}M" "$img"
  mkfs.exfat -c 4096 "$img" >/dev/null
  dev=$(losetup -f --show "$img")
  mkdir -p "$mnt"
  mount.exfat-fuse "$dev" "$mnt" >/dev/null 2>&1
  trap "fusermount -u '$mnt' 2>/dev/null; losetup -d '$dev' 2>/dev/null" EXIT
  python3 - "$mnt" $((mib / 16)) <<'PY'
import os, shutil, sys
root, folders = sys.argv[1], int(sys.argv[2])
data = os.urandom(12288)
for f in range(folders):
    folder = os.path.join(root, f"Holiday album {f:03d}")
    os.mkdir(folder)
    for i in range(250):
        with open(os.path.join(folder, f"Holiday photo number {i:04d}.jpg"), "wb") as out:
            out.write(data[: 1024 + (i * 997 + f * 131) % 11264])
for f in range(folders):
    shutil.rmtree(os.path.join(root, f"Holiday album {f:03d}"))
PY
  fusermount -u "$mnt"
  wait_released "$dev"
  losetup -d "$dev"
  trap - EXIT
  rmdir "$mnt"
}

summary=()
for mib in 256 1024; do
  img=$work/exfat$mib.img
  [[ -f $img ]] || make "$img" "$mib"
  printf '[machine]\n[drive 0]\nimage = %s\n[volume D]\nextent = 0 0 %s\n' \
    "$img" "$(stat -c %s "$img")" >"$work/$mib.ini"
  : >"$work/$mib.txt"
  for (( i = 1; i <= runs; i++ )); do
    VESTERLY_MACHINE=$work/$mib.ini python3 "$here/measure.py" "exfat $mib MiB" \
      "$probe" --volume D: --no-content | tee -a "$work/$mib.txt"
  done
  seconds=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' "$work/$mib.txt" | median)
  found=$(tail -1 "$work/$mib.txt" | sed -n 's/.*lines=\([0-9]*\).*/\1/p')
  summary+=("$mib MiB: $seconds s, $found reported (deleted files and folders; $((mib / 16 * 251)) made)")
done

echo "== summary (medians of $runs runs)"
printf '%s\n' "${summary[@]}"
echo "work folder: $work (remove it when done)"
