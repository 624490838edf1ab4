#!/bin/bash
# Scan benchmarks on real NTFS images (not part of the test run):
#  (a) quick scan of an image with more than 100,000 MFT records, 25,000 of
#      them deleted files, pacing waits off, against tsk_recover (deleted
#      files only) on the same image;
#  (b) peak memory of a quick scan of an image holding one deleted 1 GiB file.
#
#   bench/scan_bench.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR holds tests/scanprobe (default build/bench, built here in
# release mode when missing). Needs root for FUSE (ntfs-3g).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build/bench}
work=${2:-$(mktemp -d /tmp/scan_bench.XXXXXX)}
probe=$build/tests/scanprobe

if [[ ! -x $probe ]]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target scanprobe >/dev/null
fi
for tool in mkfs.ntfs ntfs-3g fusermount tsk_recover python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
mkdir -p "$work"

# machine.ini describing IMAGE as volume D: of a simulated machine.
describe() {
  printf '[machine]\n[drive 0]\nimage = %s\n[volume D]\nextent = 0 0 %s\n' \
    "$1" "$(stat -c %s "$1")" >"$2"
}

echo "== (a) many files"
img=$work/many.img
if [[ ! -f $img ]]; then
  truncate -s 2G "$img"
  mkfs.ntfs -q -F -f -c 4096 "$img" >/dev/null 2>&1
  mkdir -p "$work/mnt"
  ntfs-3g "$img" "$work/mnt"
  deleted=$(python3 "$here/make_many_files.py" "$work/mnt" 110000 4)
  fusermount -u "$work/mnt"
  sleep 2  # let the FUSE daemon let go of the image
  echo "deleted files: $deleted"
fi
echo "MFT records: $(( $(istat "$img" 0 | awk '/^Type: \$DATA/ {print $0}' | sed -n 's/.*size: \([0-9]*\).*/\1/p' | head -1) / 1024 ))"
describe "$img" "$work/many.ini"
VESTERLY_MACHINE=$work/many.ini python3 "$here/measure.py" scanprobe \
  "$probe" --volume D: --no-content | tee "$work/a_probe.txt"
rm -rf "$work/tsk_out"
mkdir -p "$work/tsk_out"
python3 "$here/measure.py" tsk_recover tsk_recover "$img" "$work/tsk_out" | tee "$work/a_tsk.txt"
echo "tsk_recover files: $(find "$work/tsk_out" -type f | wc -l)"
rm -rf "$work/tsk_out"
python3 - "$work/a_probe.txt" "$work/a_tsk.txt" <<'PY'
import sys
def seconds(path):
    text = open(path).read()
    return float(text.split("seconds=")[1].split()[0])
probe, tsk = seconds(sys.argv[1]), seconds(sys.argv[2])
print(f"ratio scanprobe/tsk_recover = {probe / tsk:.2f}")
PY

echo "== (b) one deleted file of 1 GiB"
if [[ ! -f $work/big/ntfs.img ]]; then
  bash "$top/tests/fixtures/make_ntfs_image.sh" "$work/big" 1024
fi
describe "$work/big/ntfs.img" "$work/big.ini"
VESTERLY_MACHINE=$work/big.ini python3 "$here/measure.py" scanprobe-1GiB \
  "$probe" --volume D: --no-content
echo "work folder: $work (remove it when done)"
