#!/usr/bin/env bash
# End to end: the reference server and the real Parlenza.exe under Wine on the test display,
# with the server's identity already pinned. The client connects (the server logs its
# greeting), paints the sign-in backdrop with its connection line, and, once idle, uses no
# CPU. The screenshots stay in the artifacts folder.
# Usage: client_e2e.sh SERVER_BINARY CLIENT_EXE WORK_DIR ARTIFACTS_DIR
set -euo pipefail
server=$1 exe=$2 work=$3 artifacts=$4
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "no Wine harness is running (tools/test starts one)" >&2
  exit 1
fi
fixture="$root/tests/windows/server_fixture.sh"
rm -rf "$work"
mkdir -p "$work/appdata/Parlenza" "$artifacts"

client=""
launcher=""
cleanup() {
  if [ -n "$client" ]; then kill "$client" 2>/dev/null || true; fi
  if [ -n "$launcher" ]; then wait "$launcher" 2>/dev/null || true; fi
  "$fixture" stop "$server" "$work/server"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$fixture" start "$server" "$work/server"
port=$(sed -n 's/.*:\([0-9]*\) (packets.*/\1/p' "$work/server/server.out")
fingerprint=$(sed -n 's/^fingerprint //p' "$work/server/server.out")
echo "127.0.0.1:$port $fingerprint" >"$work/appdata/Parlenza/known_server.txt"

# Wine gives programs started from Linux its own APPDATA; one started by cmd inherits cmd's.
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
"$root/tools/wine-exec" cmd /c "set APPDATA=$(winpath "$work/appdata")&& $(winpath "$exe") --server 127.0.0.1:$port" \
  >"$work/client.log" 2>&1 &
launcher=$!

waitFor() {  # seconds, then a command that succeeds when done
  local n=$(($1 * 10)); shift
  for _ in $(seq 1 "$n"); do "$@" && return 0; sleep 0.1; done
  return 1
}
findClient() { client=$(pgrep -f "^Z:.*Parlenza\.exe --server 127\.0\.0\.1:$port\$" | head -n 1); [ -n "$client" ]; }
waitFor 30 findClient || fail "Parlenza.exe did not start"
waitFor 30 grep -q "hello from Parlenza/" "$work/server/server.log" || fail "the server saw no greeting"
echo "connected: $(grep 'hello from' "$work/server/server.log")"
findWindow() { window=$(xdotool search --name '^Parlenza$' 2>/dev/null | head -n 1); [ -n "$window" ]; }
waitFor 20 findWindow || fail "no window titled Parlenza"
[ -s "$work/appdata/Parlenza/route.txt" ] || fail "the client wrote no route.txt in its data folder"

# The connection line turns green after the greeting; give the frame a moment.
sleep 2
import -window root "$artifacts/e2e-signin-screen.png"
import -window "$window" "$work/window.png"
cp "$work/window.png" "$artifacts/e2e-signin-window.png"
echo "screenshots: $artifacts/e2e-signin-screen.png, $artifacts/e2e-signin-window.png"

colours=$(convert "$work/window.png" -format '%k' info:)
corner=$(convert "$work/window.png" -format '%[hex:p{4,4}]' info:)
green=$(convert "$work/window.png" -alpha off -fuzz 8% -fill black +opaque '#38C98A' -fill white -opaque '#38C98A' \
  -format '%[fx:round(mean*w*h)]' info:)
echo "window: $colours colours, corner #$corner, $green pixels of the connected disc"
[ "$colours" -gt 10 ] || fail "the window is not painted ($colours colours)"
[ "${corner:0:6}" = "111214" ] || fail "the backdrop is not the dark rail colour (#$corner)"
[ "$green" -ge 8 ] || fail "no green connection disc ($green pixels)"

# An idle window: no frame timer, no repaint, so the process's CPU time stays flat.
ticks() { awk '{print $14 + $15}' "/proc/$client/stat"; }
sleep 1
before=$(ticks)
sleep 4
after=$(ticks)
echo "CPU over 4 s of idle: $((after - before)) ticks of $(getconf CLK_TCK) per second"
[ $((after - before)) -le 4 ] || fail "the idle client kept using CPU"
echo "end to end: passed"
