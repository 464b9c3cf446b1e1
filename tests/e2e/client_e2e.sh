#!/usr/bin/env bash
# End to end: the reference server and the real Parlenza.exe under Wine on the test display,
# with the server's identity already pinned. The client connects (the server logs its
# greeting), paints the sign-in backdrop with its connection line, and, once idle, uses no
# CPU. The screenshots stay in the artifacts folder.
# Usage: client_e2e.sh SERVER_BINARY CLIENT_EXE WORK_DIR ARTIFACTS_DIR
set -euo pipefail
server=$1 exe=$2 work=$3 artifacts=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/e2e/e2e_lib.sh"
cleanup() {
  stopClient
  stopServer
}
trap cleanup EXIT

startServer
trustServer
launchClient
waitFor 30 findClient || fail "Parlenza.exe did not start"
waitFor 30 grep -q "hello from Parlenza/" "$work/server/server.log" || fail "the server saw no greeting"
echo "connected: $(grep 'hello from' "$work/server/server.log")"
waitFor 20 findWindow || fail "no window titled Parlenza"
[ -s "$work/appdata/Parlenza/route.txt" ] || fail "the client wrote no route.txt in its data folder"

# The connection line turns green after the greeting.
greenDisc() {
  import -window "$window" "$work/window.png"
  green=$(convert "$work/window.png" -alpha off -fuzz 8% -fill black +opaque '#38C98A' -fill white -opaque '#38C98A' \
    -format '%[fx:round(mean*w*h)]' info:)
  [ "$green" -ge 8 ]
}
waitFor 20 greenDisc || true  # checked with the other properties below
import -window root "$artifacts/e2e-signin-screen.png"
cp "$work/window.png" "$artifacts/e2e-signin-window.png"
echo "screenshots: $artifacts/e2e-signin-screen.png, $artifacts/e2e-signin-window.png"

colours=$(convert "$work/window.png" -format '%k' info:)
corner=$(convert "$work/window.png" -format '%[hex:p{4,4}]' info:)
echo "window: $colours colours, corner #$corner, $green pixels of the connected disc"
[ "$colours" -gt 10 ] || fail "the window is not painted ($colours colours)"
[ "${corner:0:6}" = "111214" ] || fail "the backdrop is not the dark rail colour (#$corner)"
[ "$green" -ge 8 ] || fail "no green connection disc ($green pixels)"

# An idle window: no frame timer, no repaint, so the process's CPU time stays flat.
ticks() { awk '{print $14 + $15}' "/proc/$client/stat"; }
sleep 1  # the last repaint of the screenshots above settles
before=$(ticks)
sleep 4  # the measured span
after=$(ticks)
echo "CPU over 4 s of idle: $((after - before)) ticks of $(getconf CLK_TCK) per second"
[ $((after - before)) -le 4 ] || fail "the idle client kept using CPU"
echo "end to end: passed"
