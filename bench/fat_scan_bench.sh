#!/bin/bash
# Quick-scan benchmark on FAT32 and exFAT images (not part of the test run):
# each image holds 51,000 files in folders of 1000 (one in five of 8 KiB,
# the rest of 200 bytes), a third of them deleted (FAT32 names are 8.3
# names, which mtools writes much faster than long ones); the quick scan (pacing
# waits off) is timed against tsk_recover (deleted files only) on the same
# image. Both store every deleted file's content: tsk_recover as files, the
# scan in its encrypted cache (--no-content only keeps scanprobe from
# reading it back to hash it).
#
#   bench/fat_scan_bench.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/bench) is configured in release mode and
# tests/scanprobe brought up to date there at every run. WORK_DIR keeps the
# images between runs. RUNS (default 3) runs of each side, alternating; the
# medians are compared; JOBS (default 3) build jobs. The exFAT image needs
# root, a loop device and FUSE.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build/bench}
work=${2:-$(mktemp -d /tmp/fat_scan_bench.XXXXXX)}
runs=${RUNS:-3}
files=51000
probe=$build/tests/scanprobe
export LC_ALL=C.UTF-8 MTOOLS_SKIP_CHECK=1

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target scanprobe -j "${JOBS:-3}" >/dev/null
for tool in mkfs.fat mcopy mdel mkfs.exfat mount.exfat-fuse fusermount losetup tsk_recover python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
mkdir -p "$work"

describe() {
  printf '[machine]\n[drive 0]\nimage = %s\n[volume D]\nextent = 0 0 %s\n' \
    "$1" "$(stat -c %s "$1")" >"$2"
}

median() {
  sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

make_fat32() {
  local img=$1 stage=$work/stage
  truncate -s 512M "$img"
  mkfs.fat -F 32 -s 8 "$img" >/dev/null
  rm -rf "$stage"
  mkdir -p "$stage"
  python3 - "$stage" "$files" <<'PY'
import os, sys
root, files = sys.argv[1], int(sys.argv[2])
small, large = os.urandom(200), os.urandom(8192)
for i in range(files):
    folder = os.path.join(root, f"dir{i // 1000:04d}")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, f"f{i:06d}.dat"), "wb") as out:
        out.write(large if i % 5 == 0 else small)
PY
  mcopy -s -i "$img" "$stage"/dir* ::/
  python3 -c "
import sys
for i in range(0, $files, 3): print(f'::/dir{i // 1000:04d}/f{i:06d}.dat')
" | xargs mdel -i "$img"
  rm -rf "$stage"
}

make_exfat() {
  local img=$1 dev mnt=$work/mnt
  truncate -s 512M "$img"
  mkfs.exfat -c 4096 "$img" >/dev/null
  dev=$(losetup -f --show "$img")
  mkdir -p "$mnt"
  mount.exfat-fuse "$dev" "$mnt" >/dev/null
  trap "fusermount -u '$mnt' 2>/dev/null; losetup -d '$dev' 2>/dev/null" EXIT
  local daemon
  daemon=$(find /proc/[0-9]*/fd -maxdepth 1 -lname "$dev" 2>/dev/null | head -n 1 || true)
  daemon=${daemon#/proc/}
  daemon=${daemon%%/*}
  python3 "$here/make_many_files.py" "$mnt" "$files" 3 >/dev/null
  fusermount -u "$mnt"
  if [[ -n $daemon && -d /proc/$daemon ]]; then tail --pid="$daemon" -f /dev/null; fi
  losetup -d "$dev"
  trap - EXIT
  rmdir "$mnt"
}

summary=()
for kind in fat32 exfat; do
  echo "== $kind"
  img=$work/$kind.img
  [[ -f $img ]] || "make_$kind" "$img"
  describe "$img" "$work/$kind.ini"
  : >"$work/${kind}_probe.txt"
  : >"$work/${kind}_tsk.txt"
  for (( i = 1; i <= runs; i++ )); do
    VESTERLY_MACHINE=$work/$kind.ini python3 "$here/measure.py" scanprobe \
      "$probe" --volume D: --no-content | tee -a "$work/${kind}_probe.txt"
    rm -rf "$work/tsk_out"
    mkdir -p "$work/tsk_out"
    python3 "$here/measure.py" tsk_recover tsk_recover "$img" "$work/tsk_out" \
      | tee -a "$work/${kind}_tsk.txt"
    recovered=$(find "$work/tsk_out" -type f | wc -l)
    rm -rf "$work/tsk_out"
  done
  found=$(tail -1 "$work/${kind}_probe.txt" | sed -n 's/.*lines=\([0-9]*\).*/\1/p')
  echo "reported (deleted files and folders): scanprobe $found; recovered: tsk_recover $recovered"
  probe_s=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' "$work/${kind}_probe.txt" | median)
  tsk_s=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' "$work/${kind}_tsk.txt" | median)
  summary+=("$(python3 -c "print(f'$kind: scanprobe {$probe_s:.3f} s, tsk_recover {$tsk_s:.3f} s, ratio tsk_recover/scanprobe = {$tsk_s / $probe_s:.2f} (target >= 2)')")")
done

echo "== summary (medians of $runs runs)"
printf '%s\n' "${summary[@]}"
echo "work folder: $work (remove it when done)"
