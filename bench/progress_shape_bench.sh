#!/bin/bash
# The shape of the scan progress over time (not part of the test run): a
# deep scan of a 1 GiB image of make_deep_image.py, and quick scans of a
# FAT16 volume of 512 MiB (32 sectors a cluster) and a FAT32 one of 1 GiB,
# each holding one deleted folder written with mcopy -s (1,200 and 572
# files), and of an exFAT volume of 1 GiB with 5,000 files in 20 folders,
# half of them deleted (needs root, a loop device and FUSE; left out
# otherwise). For each scan, from the progress the scanning page would show
# (pacing waits off; with PACED=1 on, as in the program: found files shown
# 5 ms apart, a second's wait before the scan and each volume): its time, the longest time one percent was shown (as a
# share of the scan), the highest percent shown before the end, and once past
# 10 % the worst ratio of the time left shown to the time that really
# remained, either way (where two seconds or more remained).
#
#   bench/progress_shape_bench.sh [BUILD_DIR] [WORK_DIR]
#
# BUILD_DIR (default build/bench) is configured in release mode unless it is
# configured already; WORK_DIR keeps the images between runs.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
build=${1:-$top/build/bench}
work=${2:-$(mktemp -d /tmp/progress_shape_bench.XXXXXX)}
probe=$build/tests/scanprobe
export LC_ALL=C.UTF-8 MTOOLS_SKIP_CHECK=1

[[ -f $build/CMakeCache.txt ]] ||
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target scanprobe Wendmoor -j "${JOBS:-3}" >/dev/null
mkdir -p "$work"

# fat IMAGE MIB BITS SECTORS_A_CLUSTER FILES KIB_LOW KIB_HIGH
fat() {
  local img=$1 stage=$work/stage
  truncate -s "$2M" "$img"
  mkfs.fat -F "$3" -s "$4" -S 512 "$img" >/dev/null
  rm -rf "$stage"
  mkdir -p "$stage/Big folder"
  python3 - "$stage/Big folder" "$5" "$6" "$7" <<'PY'
import os, random, sys
folder, files, low, high = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
rng = random.Random(7)
data = os.urandom(high * 1024)
for i in range(files):
    with open(os.path.join(folder, f"Picture number {i:05d} of the big folder.jpg"), "wb") as out:
        out.write(data[: rng.randint(low, high) * 1024])
PY
  mcopy -s -i "$img" "$stage/Big folder" ::/
  mdeltree -i "$img" "::/Big folder"
  rm -rf "$stage"
}

exfat() {
  local img=$1 mnt=$work/mnt dev
  source "$top/tests/fixtures/fuse_release.sh"
  truncate -s 1024M "$img"
  mkfs.exfat -c 4096 "$img" >/dev/null
  dev=$(losetup -f --show "$img")
  mkdir -p "$mnt"
  mount.exfat-fuse "$dev" "$mnt" >/dev/null 2>&1
  trap "fusermount -u '$mnt' 2>/dev/null; losetup -d '$dev' 2>/dev/null" EXIT
  python3 - "$mnt" <<'PY'
import os, random, shutil, sys
root = sys.argv[1]
rng = random.Random(3)
data = os.urandom(200 * 1024)
for f in range(20):
    folder = os.path.join(root, f"Holiday album {f:03d}")
    os.mkdir(folder)
    for i in range(250):
        with open(os.path.join(folder, f"Holiday photo number {i:04d}.jpg"), "wb") as out:
            out.write(data[: rng.randint(8, 190) * 1024])
for f in range(20):
    folder = os.path.join(root, f"Holiday album {f:03d}")
    if f % 2 == 0:
        shutil.rmtree(folder)
    else:
        for name in sorted(os.listdir(folder))[::2]:
            os.remove(os.path.join(folder, name))
PY
  fusermount -u "$mnt"
  wait_released "$dev"
  losetup -d "$dev"
  trap - EXIT
  rmdir "$mnt"
}

[[ -f $work/deep.img ]] || python3 "$here/make_deep_image.py" "$work/deep.img" 1024 8 >/dev/null
[[ -f $work/fat16.img ]] || fat "$work/fat16.img" 512 16 32 1200 100 500
[[ -f $work/fat32.img ]] || fat "$work/fat32.img" 1024 32 8 572 600 1400
if [[ ! -f $work/exfat.img ]] && [[ $(id -u) == 0 ]] && command -v mount.exfat-fuse >/dev/null; then
  exfat "$work/exfat.img"
fi

for name in deep fat16 fat32 exfat; do
  img=$work/$name.img
  [[ -f $img ]] || { echo "$name: no image (left out)"; continue; }
  printf '[machine]\n[drive 0]\nimage = %s\n[volume D]\nextent = 0 0 %s\n' \
    "$img" "$(stat -c %s "$img")" >"$work/$name.ini"
  deep=()
  [[ $name == deep ]] && deep=(--deep)
  VESTERLY_MACHINE=$work/$name.ini SCANPROBE_PROGRESS=1 SCANPROBE_PACED=${PACED:-0} \
    "$probe" --volume D: "${deep[@]}" \
    --no-content >/dev/null 2>"$work/$name.progress"
  python3 - "$name" "$work/$name.progress" <<'PY'
import sys
name, path = sys.argv[1], sys.argv[2]
told = []
for line in open(path):
    parts = line.split()
    if len(parts) == 4 and parts[0] == "progress":
        told.append((int(parts[1]) / 1000, float(parts[2]), int(parts[3])))
if not told:
    print(f"{name}: no progress told")
    sys.exit()
end = told[-1][0]
shown = lambda p: 100 if p >= 100 else min(99, round(p))
# From the first percent told (the program waits a second before the scan
# and one before each volume).
held, since, last = 0.0, told[0][0], None
for t, p, s in told:
    if shown(p) != last:
        held, since, last = max(held, t - since), t, shown(p)
held = max(held, end - since)
before_end = max((shown(p) for t, p, s in told if p < 100), default=0)
# The seconds shown are cut down to a whole one.
ratios = [(s + 0.5) / (end - t) for t, p, s in told if 10 < p < 100 and s >= 0 and end - t >= 2]
worst = max(ratios + [1 / r for r in ratios if r > 0], default=float("nan"))
span = end - told[0][0]
print(f"{name}: {span:.1f} s, longest hold {100 * held / span:.0f} % of the scan, "
      f"highest before the end {before_end} %, worst time-left ratio past 10 % {worst:.2f}")
PY
done
echo "work folder: $work (remove it when done)"
