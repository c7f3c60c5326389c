#!/bin/sh
# CP/M disks as cpmtools makes them (mkfs.cpm, cpmcp, cpmchattr, cpmrm), with
# the layouts of tests/diskfs/cpm_diskdefs, for the tests of every front end:
# for each layout the raw image, cpmls's files (USER:name, a line each), and
# cpmcp's copy of every file.
#
#     make_cpm_fixtures.sh DISKDEFS OUT
set -eu
defs=$(realpath "$1")
out=$2
rm -rf "$out.new"
mkdir -p "$out.new"
cd "$out.new"
cp "$defs" diskdefs  # cpmtools reads the diskdefs of the current folder
content() { # TAG SIZE
  python3 -c 'import sys
tag, size = sys.argv[1].encode(), int(sys.argv[2])
sys.stdout.buffer.write(bytes(tag[i % 64] if i % 64 < len(tag) else (i // 64) & 0xFF for i in range(size)))' "$1" "$2"
}
# FORMAT BYTES
make() {
  head -c "$2" /dev/zero > "$1.img"
  mkfs.cpm -f "$1" "$1.img"
  content BIG 40000 > big.com
  printf 'hello\r\n\032' > a.txt
  : > empty.dat
  content EXTENT 16384 > extent.bin
  content WIDE 100000 > wide.bin
  content GONE 3000 > gone.bin
  cpmcp -f "$1" "$1.img" big.com 0:BIG.COM
  cpmcp -f "$1" "$1.img" a.txt 3:A.TXT
  cpmcp -f "$1" "$1.img" empty.dat 0:EMPTY.DAT
  cpmcp -f "$1" "$1.img" extent.bin 15:EXTENT.BIN
  cpmcp -f "$1" "$1.img" wide.bin 0:WIDE.BIN
  cpmcp -f "$1" "$1.img" gone.bin 0:GONE.BIN
  cpmrm -f "$1" "$1.img" 0:GONE.BIN
  cpmchattr -f "$1" "$1.img" r 3:a.txt
  cpmchattr -f "$1" "$1.img" s 0:big.com
  rm -f big.com a.txt empty.dat extent.bin wide.bin gone.bin
  # cpmls: "U:" before each user's names.
  cpmls -f "$1" "$1.img" | awk '/^[0-9]+:$/ { user = $0; next } NF { print user $0 }' | LC_ALL=C sort > "$1.cpmls"
  mkdir "$1.files"
  while IFS= read -r path; do
    cpmcp -f "$1" "$1.img" "$path" "$1.files/$(echo "$path" | tr ':' '_')"
  done < "$1.cpmls"
}
make pc88-2d 327680
make x1-2d 327680
make pc88-2hd 1025024
rm diskdefs
cd ..
rm -rf "$out"
mv "$out.new" "$out"
