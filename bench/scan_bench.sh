#!/bin/bash
# Scan benchmarks on real NTFS images (not part of the test run):
#  (a) quick scan of an image with more than 100,000 MFT records, 27,500 of
#      them deleted files, pacing waits off, against tsk_recover (deleted
#      files only) on the same image. Both store every deleted file's
#      content: tsk_recover as files, the scan in its encrypted cache
#      (--no-content only keeps scanprobe from reading it back to hash it);
#  (b) peak memory of a quick scan of an image holding one deleted 1 GiB file.
#
#   bench/scan_bench.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/bench) is configured in release mode and
# tests/scanprobe brought up to date there at every run. WORK_DIR keeps the
# images between runs. RUNS (default 3) runs of each side, alternating; the
# medians are compared. Needs root for FUSE (ntfs-3g).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build/bench}
work=${2:-$(mktemp -d /tmp/scan_bench.XXXXXX)}
runs=${RUNS:-3}
probe=$build/tests/scanprobe

cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target scanprobe >/dev/null
for tool in mkfs.ntfs ntfs-3g fusermount tsk_recover istat python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
mkdir -p "$work"

# machine.ini describing IMAGE as volume D: of a simulated machine.
describe() {
  printf '[machine]\n[drive 0]\nimage = %s\n[volume D]\nextent = 0 0 %s\n' \
    "$1" "$(stat -c %s "$1")" >"$2"
}

# Field NAME of the last line of FILE ("NAME=value").
field() {
  tail -1 "$2" | tr ' ' '\n' | sed -n "s/^$1=//p"
}

median() {
  sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

echo "== (a) many files"
img=$work/many.img
if [[ ! -f $img ]]; then
  truncate -s 2G "$img"
  mkfs.ntfs -q -F -f -c 4096 "$img" >/dev/null 2>&1
  mkdir -p "$work/mnt"
  ntfs-3g "$img" "$work/mnt"
  python3 "$here/make_many_files.py" "$work/mnt" 110000 4 >/dev/null
  fusermount -u "$work/mnt"
  sleep 2  # let the FUSE daemon let go of the image
fi
mft_bytes=$(istat "$img" 0 | sed -n 's/^Type: \$DATA .*size: \([0-9]*\).*/\1/p' | head -1)
echo "image: $(stat -c %s "$img") bytes, MFT records: $(( mft_bytes / 1024 ))"
describe "$img" "$work/many.ini"
: >"$work/a_probe.txt"
: >"$work/a_tsk.txt"
for (( i = 1; i <= runs; i++ )); do
  VESTERLY_MACHINE=$work/many.ini python3 "$here/measure.py" scanprobe \
    "$probe" --volume D: --no-content | tee -a "$work/a_probe.txt"
  rm -rf "$work/tsk_out"
  mkdir -p "$work/tsk_out"
  python3 "$here/measure.py" tsk_recover tsk_recover "$img" "$work/tsk_out" \
    | tee -a "$work/a_tsk.txt"
  recovered=$(find "$work/tsk_out" -type f | wc -l)
  rm -rf "$work/tsk_out"
done
found=$(field lines "$work/a_probe.txt")
echo "deleted files: scanprobe $found, tsk_recover $recovered"
probe_s=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' "$work/a_probe.txt" | median)
tsk_s=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' "$work/a_tsk.txt" | median)

echo "== (b) one deleted file of 1 GiB"
if [[ ! -f $work/big/ntfs.img ]]; then
  bash "$top/tests/fixtures/make_ntfs_image.sh" "$work/big" 1024
fi
echo "image: $(stat -c %s "$work/big/ntfs.img") bytes"
describe "$work/big/ntfs.img" "$work/big.ini"
VESTERLY_MACHINE=$work/big.ini python3 "$here/measure.py" scanprobe-1GiB \
  "$probe" --volume D: --no-content | tee "$work/b_probe.txt"
big_mib=$(field max_rss_mib "$work/b_probe.txt")

echo "== summary (medians of $runs runs)"
python3 - "$probe_s" "$tsk_s" "$big_mib" <<'PY'
import sys
probe, tsk, big = (float(v) for v in sys.argv[1:4])
print(f"(a) scanprobe {probe:.3f} s, tsk_recover {tsk:.3f} s, "
      f"ratio scanprobe/tsk_recover = {probe / tsk:.2f} (target <= 0.50)")
print(f"(b) peak memory with a 1 GiB deleted file = {big:.1f} MiB "
      f"(target < 128 MiB)")
PY
echo "work folder: $work (remove it when done)"
