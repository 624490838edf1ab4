#!/usr/bin/env bash
# Runs the real "Vesterly -desktop" on a virtual X display over a simulated
# machine with a FAT16 image holding deleted files, and clicks through it
# as a user would: wizard mode, the volume, scan mode, file types, the scan
# to its end; ticks on the found files, a look at the thumbnails, the
# preview of the picture (picture and bytes), the restore of the ticked
# files, which must equal the files written to the image byte for byte;
# then out through the application menu and the exit prompt.
# Screenshots of each stage go to SHOTS_DIR.
#
#   vesterly_x11_smoke.sh PROGRAM_DIR SOURCE_DIR SHOTS_DIR
#
# The program runs from a copy of its folder (it keeps Config.ini there) with
# HOME and the XDG folders in a temporary folder, removed at the end.
set -euo pipefail
program_dir=$(cd "${1:?usage: vesterly_x11_smoke.sh PROGRAM_DIR SOURCE_DIR SHOTS_DIR}" && pwd)
source_dir=$(cd "${2:?}" && pwd)
shots=${3:?}
if [ -z "${DISPLAY:-}" ] || [ "${SMOKE_IN_XVFB:-}" != 1 ]; then
  exec env SMOKE_IN_XVFB=1 "$(dirname "$0")/../support/run_in_xvfb.sh" "$0" "$@"
fi
export LC_ALL=C.UTF-8

work=$(mktemp -d "${TMPDIR:-/tmp}/vesterly-smoke.XXXXXX")
pid=
map=$work/controls.txt
errors=$work/stderr.txt
cleanup() {
  local status=$?
  [ "$status" -eq 0 ] || [ "$status" -eq 77 ] || show_state
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill -CONT -- "-$pid" 2>/dev/null || true
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  fi
  wait  # the program and the screenshots
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT
# shellcheck source=x11_driver.sh
source "$source_dir/tests/smoke/x11_driver.sh"

# The machine: one drive whose whole image is a FAT16 volume D: with three
# deleted files (a picture, a binary file, a text in a live folder) under
# long names, written one after the other into a fresh file system and
# deleted only then, so each lies whole in consecutive clusters.
for tool in mkfs.fat mcopy convert xdotool xwd; do
  command -v "$tool" >/dev/null || { echo "missing $tool"; exit 77; }
done
export MTOOLS_SKIP_CHECK=1
originals=$work/originals
mkdir -p "$originals/docs"
convert -size 96x64 gradient:'#2D7FF9'-'#F9A02D' -fill white -draw 'circle 48,32 48,12' \
  "$originals/Smoke Picture.png"
head -c 30000 /dev/urandom >"$originals/Smoke Data.bin"
printf 'Smoke test notes\nline two\n' >"$originals/docs/Smoke Notes.txt"
image=$work/fat.img
truncate -s 8M "$image"
mkfs.fat -F 16 -s 1 -S 512 "$image" >/dev/null
mmd -i "$image" ::/docs
deleted=("Smoke Picture.png" "docs/Smoke Notes.txt" "Smoke Data.bin")
for f in "${deleted[@]}"; do mcopy -i "$image" "$originals/$f" "::/$f"; done
for f in "${deleted[@]}"; do mdel -i "$image" "::/$f"; done
cat >"$work/machine.ini" <<EOF
[machine]
[drive 0]
image = fat.img
model = Smoke Test Disk
bus = usb
[volume D]
extent = 0 0 $(stat -c %s "$image")
EOF

# The program folder without what a run left there.
cp -r "$program_dir" "$work/Tolvane"
rm -f "$work/Tolvane/Config.ini" "$work/Tolvane/debug.log" "$work/Tolvane"/Vesterly-crash-*
# Wizard mode, the exit prompt on, not the first run (which would ask for
# the restore folder), restores into a folder of the test.
restored=$work/restored
mkdir -p "$restored"
printf '[ProConfig]\nWizdMode=1\nExitPrompt=0\nFristRun=1\nRestoreCachePath=%s\n' "$restored" \
  >"$work/Tolvane/Config.ini"

mkdir -p "$work/home"
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
export XDG_STATE_HOME=$work/home/.local/state XDG_CACHE_HOME=$work/home/.cache
export TMPDIR=$work VESTERLY_MACHINE=$work/machine.ini UIBASE_CONTROL_MAP=$map
# Never outlives the test, whatever happens to this script.
timeout -k 5 280 "$work/Tolvane/Vesterly" -desktop >"$work/stdout.txt" 2>"$errors" &
pid=$!

# Wizard mode: the disk list; next without a choice asks for one in a
# message box.
wait_for btnNext >/dev/null
shot smoke_01_disk_list
click btnNext
box=$(title_of labText)
wait_text labText '^请先选择需要恢复数据的磁盘!$' "$box" >/dev/null
shot smoke_02_message_box
click btnOk "$box"
wait_gone labText "$box"

# Volume D:, next to the scan mode (quick scan is chosen), next to the file
# types (all are ticked), start.
click "" "" '本地磁盘(D:\)'
click btnNext
wait_state optQuickScan es
shot smoke_03_scan_mode
click btnNext
wait_state optSelectAllType es
shot smoke_04_file_types
click btnStartScan

# The scanning view while the scan runs (it waits a second or two at its
# start; on a busy machine it may be over before the map is read again, so
# the shot is taken only when it is seen), then the results: the caption
# counts the folder and the three deleted files.
if (wait_seconds=5 wait_text labScanning '^正在扫描' Tolvane >/dev/null 2>&1); then
  shot smoke_05_scanning
fi
found=4
wait_text ScanTitle "：${found}个\$" >/dev/null
wait_gone btnStop Tolvane
wait_for btnRestoreFiles >/dev/null
shot smoke_06_scanned

# Tick the three files in the list (not the folder).
ticked=0
for f in "${deleted[@]}"; do
  click_in_row optSelect fileName "$(basename "$f")"
  ticked=$((ticked + 1))
  wait_text BottomStatus "^已勾选：${ticked}个" >/dev/null
done
shot smoke_07_ticked

# The ticks survive a look at the thumbnails.
click optThumbView
wait_state optThumbView es
shot smoke_08_thumbnails
click optListView
wait_state optListView es
wait_text BottomStatus '^已勾选：3个' >/dev/null

# Preview the picture, then its bytes (a PNG file starts with 89 50 4E 47),
# and close.
click_in_row filePreview fileName "Smoke Picture.png"
wait_for imageData >/dev/null
preview=$(title_of PreviewTitle)
[[ $preview == *"Smoke Picture.png"* ]] || fail "the preview is titled '$preview'"
shot smoke_09_preview_picture
click viewBinary "$preview"
wait_text binary '^ *89 50 4E 47 0D 0A 1A 0A' "$preview" >/dev/null
shot smoke_10_preview_hex
click btnClose2 "$preview"
wait_gone PreviewTitle "$preview"

# Restore the ticked files and wait for the restore window's end text.
click btnRestoreFiles Tolvane
wait_text labFileName '^数据恢复完成$' >/dev/null
shot smoke_11_restored
click btnClose "$(title_of restoreProgress)"
wait_gone restoreProgress

# The restore folder holds the three files and nothing else, each byte for
# byte as it was written to the image.
listing=$(cd "$restored" && find . -mindepth 1 -printf '%P\n' | sort)
expected=$(for f in "${deleted[@]}"; do basename "$f"; done | sort)
[ "$listing" = "$expected" ] || fail "the restore folder holds: $listing"
for f in "${deleted[@]}"; do
  cmp "$originals/$f" "$restored/$(basename "$f")" || fail "$f was not restored as it was"
done

# Out through the application menu's exit and the exit prompt, ticking "do
# not ask again": the program ends by itself and keeps the tick in
# Config.ini.
click btnSysMenu Tolvane
menu=$(title_of AppExit)
shot smoke_12_app_menu
click AppExit "$menu"
prompt=$(title_of optPrompt)
click optPrompt "$prompt"
wait_state optPrompt es "$prompt"
shot smoke_13_exit_prompt
click btnOk "$prompt"
give_up=$((SECONDS + 60))
while alive; do
  [ "$SECONDS" -lt "$give_up" ] || fail "the program is still running after the exit prompt"
  sleep 0.1
done
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
grep -qx 'ExitPrompt=1' "$work/Tolvane/Config.ini" ||
  fail "Config.ini does not keep the prompt's tick: $(cat "$work/Tolvane/Config.ini")"
echo "wizard scan found $found entries; 3 files ticked, previewed, restored and equal to their" \
  "originals; exit prompt answered; Config.ini saved"
