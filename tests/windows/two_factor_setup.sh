#!/bin/sh
# Runs the two-factor setup test under Wine and plays the phone: reads the QR code it saves with
# zbarimg, checks it is the server's authenticator link, and writes the code oathtool computes
# from the key in that link.
#   two_factor_setup.sh TEST_EXE FIXTURE_DIR SHARED_DIR
set -eu
exe=$1 fixture=$2 shared=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$shared"
mkdir -p "$shared"
"$here/../../tools/wine-exec" "$exe" "Z:$fixture" "Z:$shared" &
pid=$!
i=0
while [ ! -f "$shared/qr.png" ] && kill -0 "$pid" 2>/dev/null && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
if [ -f "$shared/qr.png" ]; then
  uri=$(zbarimg --raw -q -Sbinary "$shared/qr.png" 2>/dev/null || true)
  echo "QR code reads: $uri"
  case "$uri" in
    otpauth://totp/Parlenza:*\?secret=*) ;;
    *) echo "not an authenticator link" >&2; kill "$pid" 2>/dev/null || true; wait "$pid" || true; exit 1 ;;
  esac
  secret=$(printf '%s' "$uri" | sed -n 's/.*[?&]secret=\([A-Z2-7]*\).*/\1/p')
  # A code with at least 5 seconds left in its 30-second step.
  left=$((30 - $(date +%s) % 30))
  if [ "$left" -lt 5 ]; then sleep "$left"; fi
  oathtool --totp -b "$secret" >"$shared/code.part"
  mv "$shared/code.part" "$shared/code.txt"
fi
wait "$pid"
