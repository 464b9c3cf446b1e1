#!/bin/sh
# Reads the QR code in BASE.png with zbarimg and compares it with the text in BASE.txt.
set -eu
base=$1
command -v zbarimg >/dev/null || { echo "zbarimg is missing (tools/setup installs zbar-tools)" >&2; exit 1; }
expected=$(cat "$base.txt")
read=$(zbarimg --raw -q -Sbinary "$base.png")
if [ "$read" != "$expected" ]; then
  echo "read back:  $read" >&2
  echo "expected:   $expected" >&2
  exit 1
fi
echo "QR code reads back: $read"
