# Shared by the end-to-end scripts (sourced): the Wine harness check, the reference server from
# the test fixture, and starting, finding and stopping the real client.
# Expects: root, server, exe, work, artifacts; sets port, fingerprint, log, mails, db, client, launcher,
# window.

if [ -z "${DISPLAY:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  echo "no Wine harness is running (tools/test starts one)" >&2
  exit 1
fi
fixture="$root/tests/windows/server_fixture.sh"
rm -rf "$work"
mkdir -p "$work/appdata/Parlenza" "$artifacts"
client=""
launcher=""

# Stops the test with a message and, when the script set e2eName, a shot of the whole screen.
fail() {
  echo "FAIL: $*" >&2
  [ -n "${e2eName:-}" ] && import -window root "$artifacts/e2e-$e2eName-failure.png" 2>/dev/null
  exit 1
}

# The server, with its port, fingerprint and log.
startServer() {
  "$fixture" start "$server" "$work/server"
  port=$(sed -n 's/.*:\([0-9]*\) (packets.*/\1/p' "$work/server/server.out")
  fingerprint=$(sed -n 's/^fingerprint //p' "$work/server/server.out")
  log="$work/server/server.log"
  mails="$work/server/data/mail"
  db="$work/server/data/parlenza.db"
}
sql() { sqlite3 -batch -noheader "$db" "$1" 2>/dev/null; }
# The client trusts the server without asking (its identity pinned up front).
trustServer() { echo "127.0.0.1:$port $fingerprint" >"$work/appdata/Parlenza/known_server.txt"; }
stopServer() { "$fixture" stop "$server" "$work/server"; }

waitFor() {  # seconds, then a command that succeeds when done (tried at least once)
  local end=$((SECONDS + $1)); shift
  while :; do
    "$@" && return 0
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# Wine gives programs started from Linux its own APPDATA; one started by cmd inherits cmd's.
winpath() { local p=${1//\//\\}; echo "Z:$p"; }
launchClient() {
  "$root/tools/wine-exec" cmd /c "set APPDATA=$(winpath "$work/appdata")&& $(winpath "$exe") --server 127.0.0.1:$port" \
    >>"$work/client.log" 2>&1 &
  launcher=$!
}
findClient() { client=$(pgrep -f "^Z:.*Parlenza\.exe --server 127\.0\.0\.1:$port\$" | head -n 1); [ -n "$client" ]; }
findWindow() { window=$(xdotool search --name '^Parlenza$' 2>/dev/null | head -n 1); [ -n "$window" ]; }
clientGone() { ! kill -0 "$client" 2>/dev/null; }
# The display's dots per inch as Wine reports them to programs started afterwards.
setDpi() {
  "$root/tools/wine-exec" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}
stopClient() {
  if [ -n "$client" ]; then kill "$client" 2>/dev/null || true; fi
  if [ -n "$launcher" ]; then wait "$launcher" 2>/dev/null || true; fi
  client="" launcher=""
}

# Looking at and driving the window (scripts may define their own before use).
grab() { import -window "$window" "$work/cur.png" 2>/dev/null; }
shot() { grab; cp "$work/cur.png" "$artifacts/e2e-$e2eName-$1.png"; }
countColour() {  # COLOUR [FUZZ%] [CROP]: pixels of that colour in the last grab
  convert "$work/cur.png" ${3:+-crop "$3" +repage} -alpha off -fuzz "${2:-3}%" -fill black +opaque "$1" \
    -fill white -opaque "$1" -format '%[fx:round(mean*w*h)]' info:
}
clickAt() { xdotool mousemove --window "$window" "$1" "$2" sleep 0.1 click 1; sleep 0.3; }
key() { xdotool key --delay 60 "$@"; sleep 0.3; }
typeText() { xdotool type --delay 40 "$1"; sleep 0.2; }
ocr() {  # W H X Y: the text in that part of the window, grabbed afresh
  grab
  convert "$work/cur.png" -crop "$1x$2+$3+$4" +repage -colorspace Gray -resize 200% -negate "$work/ocr.png"
  tesseract "$work/ocr.png" - --psm 6 2>/dev/null | tr -s ' \n' ' '
}

# Closes the window, then starts the client again at 144 dpi in a 2000 x 1300 window: the stored
# session signs in again. Leaves width and height of the new window (grabbed).
reopenAt144() {
  xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
  waitFor 15 clientGone || fail "the client did not quit on close"
  stopClient
  setDpi 144
  launchClient
  waitFor 30 findClient || fail "Parlenza.exe did not start at 144 dpi"
  waitFor 20 findWindow || fail "no window titled Parlenza at 144 dpi"
  xdotool windowsize "$window" 2000 1300 >/dev/null 2>&1 || true
  resumed() { grep -q "signed in as user .* (stored session)" "$log"; }
  waitFor 20 resumed || fail "the stored session did not sign in again"
  sleep 1
  grab
  read -r width height <<<"$(identify -format '%w %h' "$work/cur.png")"
}
