#!/bin/sh
# FAT12 disks as mkfs.fat and mtools make them, for the tests of every front
# end (the Windows build's tests run under Wine, where these tools are not):
# for each kind, the raw image, mdir's listing of every path and mcopy's copy
# of every file. Names go through code page 932 (half-width kana).
#
#     make_fat_fixtures.sh OUT
set -eu
out=$1
rm -rf "$out.new"
mkdir -p "$out.new"
cd "$out.new"
printf 'mtools_skip_check=1\nDEFAULT_CODEPAGE=932\n' > mtoolsrc
MTOOLSRC=$PWD/mtoolsrc
export MTOOLSRC
# Bytes that name their file and place, as the tests' own helper makes them.
content() { # TAG SIZE
  python3 -c 'import sys
tag, size = sys.argv[1].encode(), int(sys.argv[2])
sys.stdout.buffer.write(bytes(tag[i % 64] if i % 64 < len(tag) else (i // 64) & 0xFF for i in range(size)))' "$1" "$2"
}
put() { # IMAGE NAME SIZE [FOLDER]
  content "$2" "$3" > "$2"
  mcopy -i "$1" "$2" "::${4:-}"
  rm "$2"
}
fill() { # IMAGE
  printf 'hello\r\n' > a.txt && mcopy -i "$1" a.txt :: && rm a.txt
  : > EMPTY.DAT && mcopy -i "$1" EMPTY.DAT :: && rm EMPTY.DAT
  put "$1" BIG.BIN 9000
  put "$1" "$(printf '\357\275\261\357\275\262.TXT')" 1024
  put "$1" "Long file name.text" 513
  mmd -i "$1" ::SUB ::SUB/DEEP
  put "$1" INNER.TXT 2048 SUB/DEEP/
  put "$1" "$(printf '\357\275\266\357\276\205.DAT')" 300 SUB/
}
# The raw image as a D88 disk: track 2C + H, R 1 to SPT. IMAGE CYLINDERS HEADS SPT BYTES MEDIA
wrap() {
  python3 - "$@" <<'PY'
import struct, sys
path, cylinders, heads, spt, size, media = sys.argv[1], *map(int, sys.argv[2:6]), int(sys.argv[6], 0)
raw = open(path, "rb").read()
n = {128: 0, 256: 1, 512: 2, 1024: 3}[size]
header = bytearray(688)
header[0x1B] = media
body = bytearray()
for c in range(cylinders):
    for h in range(heads):
        struct.pack_into("<I", header, 0x20 + 4 * (2 * c + h), 688 + len(body))
        for r in range(1, spt + 1):
            at = ((c * heads + h) * spt + r - 1) * size
            body += struct.pack("<BBBBHBBB5xH", c, h, r, n, spt, 0, 0, 0, size) + raw[at:at + size]
struct.pack_into("<I", header, 0x1C, 688 + len(body))
open(path[:-4] + ".d88", "wb").write(bytes(header) + bytes(body))
PY
}
# NAME MKFS-OPTIONS KIB CYLINDERS HEADS SPT BYTES MEDIA
make() {
  mkfs.fat -C -F 12 $2 "$1.img" "$3" > /dev/null
  fill "$1.img"
  mdir -i "$1.img" -/ -b :: | sed -n 's|^::/||p' | LC_ALL=C sort > "$1.mdir"
  # One file at a time, to the name mdir gives (mcopy -s mangles names
  # that went through the code page).
  while IFS= read -r path; do
    case $path in
      */) mkdir -p "$1.files/$path" ;;
      *) mkdir -p "$1.files/$(dirname "$path")" && mcopy -n -i "$1.img" "::$path" "$1.files/$path" ;;
    esac
  done < "$1.mdir"
  wrap "$1.img" "$4" "$5" "$6" "$7" "$8"
}
make pc98-2hd "-S 1024 -s 1 -f 2 -r 192 -R 1 -M 0xFE -g 2/8" 1232 77 2 8 1024 0x20
make 2dd-640 "-S 512 -s 2 -f 2 -r 112 -R 1 -M 0xFB -g 2/8" 640 80 2 8 512 0x10
make 2dd-720 "-S 512 -s 2 -f 2 -r 112 -R 1 -M 0xF9 -g 2/9" 720 80 2 9 512 0x10
make msx-1dd-360 "-S 512 -s 2 -f 2 -r 112 -R 1 -M 0xF8 -g 1/9" 360 80 1 9 512 0x10
make 2hd-1440 "-S 512 -s 1 -f 2 -r 224 -R 1 -M 0xF0 -g 2/18" 1440 80 2 18 512 0x20
make 2d-360 "-S 512 -s 2 -f 2 -r 112 -R 1 -M 0xFD -g 2/9" 360 40 2 9 512 0x00
# Folders 20 deep, and a file deleted, on the PC-98 disk.
cp pc98-2hd.img pc98-deep.img
path=
for d in 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19; do
  path=${path:+$path/}D$d
  mmd -i pc98-deep.img "::$path"
done
cp pc98-2hd.img pc98-deleted.img
mdel -i pc98-deleted.img ::BIG.BIN
rm mtoolsrc
cd ..
rm -rf "$out"
mv "$out.new" "$out"
