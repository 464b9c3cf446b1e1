#!/usr/bin/env bash
# End to end through the real window, signed in: the reference server (robot check off), the
# real Parlenza.exe under Wine driven by synthetic input, and a native second client (the
# driver's session mode) as another member. The user signs in, creates a server from the rail,
# invites through the server menu and copies the code; the second account joins with it and
# shows up in the member list, online, then idle with a custom status, then offline; at the end
# the window opens again at 144 dpi. Every step leaves a screenshot in the artifacts folder.
# Usage: community_e2e.sh SERVER_BINARY E2E_DRIVER CLIENT_EXE WORK_DIR ARTIFACTS_DIR
set -euo pipefail
server=$1 driver=$2 exe=$3 work=$4 artifacts=$5
root=$(cd "$(dirname "$0")/../.." && pwd)
e2eName=community
source "$root/tests/e2e/e2e_lib.sh"
# A window wide enough for the member list; closing it quits.
printf 'tray=0\n' >"$work/appdata/Parlenza/settings.ini"

peer=""
cleanup() {
  [ -n "$peer" ] && { echo quit >&8 2>/dev/null || true; }
  stopClient
  setDpi 96
  stopServer
}
trap cleanup EXIT

startServer
trustServer

# Two accounts: A for the window, B for the driver, which stays connected.
a="ana$RANDOM" b="ben$RANDOM" password='Lantern-Orbit-47'
[ "$(printf 'register %s %s\nquit\n' "$a" "$password" | "$driver" session "$port" "$mails")" = ok ] ||
  fail "could not register $a"
coproc B { "$driver" session "$port" "$mails"; }
peer=$B_PID
# Plain descriptors: subshells (pipes, command substitutions) do not see the coprocess's own.
exec 7<&"${B[0]}" 8>&"${B[1]}"
ask() { echo "$1" >&8; local line; read -r -t 30 line <&7 || line="(no answer)"; echo "$line"; }
[ "$(ask "register $b $password")" = ok ] || fail "could not register $b"

success='#38C98A'

# -- 1. Sign in through the form.
launchClient
waitFor 30 findClient || fail "Parlenza.exe did not start"
waitFor 20 findWindow || fail "no window titled Parlenza"
xdotool windowsize "$window" 1680 900 >/dev/null 2>&1 || true
discShown() { grab && [ "$(countColour "$success")" -ge 8 ]; }
waitFor 30 discShown || fail "not connected"
typeText "$a"
key Tab
typeText "$password"
key Tab
typeText "abcd"
key Return
signedIn() { grep -q "signed in as user" "$log"; }
waitFor 20 signedIn || fail "not signed in"
sleep 1
shot home

# -- 2. "Add a server" (the green plus under the rail's separator) creates a server.
clickAt 36 104
sleep 0.5
shot add-server
key Return
guildMade() { [ "$(sql 'select count(*) from guilds')" = 1 ]; }
waitFor 20 guildMade || fail "no server was created"
gid=$(sql 'select id from guilds')
name=$(sql 'select name from guilds')
echo "server $gid: $name"
[ "$name" = "$a's server" ] || fail "the server is not named after the user ($name)"
sleep 1
shot server

read -r width height <<<"$(identify -format '%w %h' "$work/cur.png")"
# -- 2b. Two categories, a text channel and a voice channel, from the server menu (the chevron
# of the sidebar's header): "Create channel" is its fourth item, "Create category" its fifth.
serverMenu() { clickAt 285 27; sleep 0.4; }
createFromMenu() {  # DOWNS NAME [voice]
  serverMenu
  for _ in $(seq 1 "$1"); do key Down; done
  key Return
  sleep 0.5
  # The create dialog (480 x 440, centred): its Voice card, when asked for.
  if [ "${3:-}" = voice ]; then
    clickAt $(((width - 480) / 2 + 352)) $(((height - 440) / 2 + 133))
    clickAt $((width / 2)) $(((height - 440) / 2 + 242))  # back into the name field
  fi
  typeText "$2"
  key Return
}
channelId() { sql "select id from channels where gid = $gid and name = '$1'"; }
made() { [ -n "$(channelId "$1")" ]; }
createFromMenu 5 "Upper deck"
waitFor 20 made "Upper deck" || fail "no category Upper deck"
createFromMenu 5 "Lower deck"
waitFor 20 made "Lower deck" || fail "no category Lower deck"
createFromMenu 4 lounge
waitFor 20 made lounge || fail "no text channel lounge"
createFromMenu 4 stage voice
waitFor 20 made stage || fail "no voice channel stage"
[ "$(sql "select type from channels where id = $(channelId stage)")" = voice ] || fail "stage is not a voice channel"
[ "$(sql "select type from channels where id = $(channelId 'Upper deck')")" = category ] || fail "Upper deck is no category"
sleep 0.6
shot channels
sql "select name, type, parent, pos from channels where gid = $gid order by pos, id" | tr '\n' ' '; echo

# -- 2c. Drag the text channel into the first category, then the second category above the
# first. Sidebar rows: list from 64, an 8 unit spacer, channels 38 high, categories 40.
drag() {  # X FROM_Y TO_Y
  xdotool mousemove --window "$window" "$1" "$2" sleep 0.1 mousedown 1 sleep 0.1
  local y=$2 step=$(( $3 > $2 ? 8 : -8 ))
  while [ $(( (y - $3) * step )) -lt 0 ]; do
    y=$((y + step))
    xdotool mousemove --window "$window" "$1" "$y" sleep 0.02
  done
  xdotool mousemove --window "$window" "$1" "$3" sleep 0.2 mouseup 1
  sleep 0.5
}
upper=$(channelId "Upper deck") lower=$(channelId "Lower deck")
drag 180 167 270   # lounge: dropped between the two categories, so under Upper deck
inUpper() { [ "$(sql "select parent from channels where id = $(channelId lounge)")" = "$upper" ]; }
waitFor 20 inUpper || fail "lounge did not move into Upper deck"
shot dragged-channel
drag 180 284 190   # Lower deck: dropped on Upper deck's upper half, so before it
lowerFirst() {
  [ "$(sql "select count(*) from channels where id = $lower and pos < (select pos from channels where id = $upper)")" = 1 ]
}
waitFor 20 lowerFirst || fail "Lower deck did not move above Upper deck"
shot dragged-category
sql "select name, type, parent, pos from channels where gid = $gid order by pos, id" | tr '\n' ' '; echo

# -- 3. The server menu's first item invites; the dialog's Copy puts the code on the clipboard.
serverMenu
key Down Return
inviteMade() { [ -n "$(sql "select code from invites where gid = $gid" || true)" ]; }
waitFor 20 inviteMade || fail "no invite was made"
code=$(sql "select code from invites where gid = $gid" | head -n 1)
sleep 0.6
shot invite
echo "invite code $code"

accent='#3D8BFF'
# Accent-coloured blobs right of the sidebar, "x y w h" from the top down.
blobs() {
  convert "$work/cur.png" -alpha off -fuzz 3% -fill black +opaque "$1" -fill white -opaque "$1" \
    -morphology Dilate Rectangle:9x3 -define connected-components:verbose=true \
    -define connected-components:area-threshold=12 -connected-components 8 null: 2>/dev/null |
    awk '$NF == "srgb(255,255,255)" || $NF == "gray(255)" { split($2, g, /[x+]/); if (g[3] > 312) print g[3], g[4], g[1], g[2] }' |
    sort -n -k2
}
grab
copy=$(blobs "$accent" | head -n 1)
[ -n "$copy" ] || fail "no Copy button in the invite dialog"
read -r cx cy cw ch <<<"$copy"
clickAt $((cx + cw / 2)) $((cy + ch / 2))
copied() { xclip -o -selection clipboard 2>/dev/null | grep -q "$code"; }
waitFor 10 copied || fail "the invite was not copied (clipboard: $(xclip -o -selection clipboard 2>/dev/null))"
echo "clipboard: $(xclip -o -selection clipboard)"
key Escape

# -- 4. The second account joins with the copied code and shows in the member list.
pasted=$(xclip -o -selection clipboard | sed 's/^\/invite //')
[ "$(ask "join $pasted")" = "ok $gid" ] || fail "$b could not join with $pasted"
# The member list: the right 240 units of the window below the header.
members() { grab; convert "$work/cur.png" -crop "240x$((height - 54))+$((width - 240))+54" +repage "$work/members.png"; }
memberText() {
  members
  convert "$work/members.png" -colorspace Gray -resize 300% -negate "$work/members-ocr.png"
  tesseract "$work/members-ocr.png" - --psm 6 2>/dev/null | tr -s ' \n' ' '
}
dots() { members; convert "$work/members.png" -alpha off -fuzz 4% -fill black +opaque "$1" -fill white -opaque "$1" \
  -format '%[fx:round(mean*w*h)]' info:; }
twoOnline() { memberText | grep -qi "online - 2"; }
waitFor 20 twoOnline || fail "the member list does not show two online ($(memberText))"
shot member-online

# -- 5. Their idle status and custom text, then offline while disconnected.
[ "$(ask "presence idle Out fishing")" = ok ] || fail "presence not sent"
idleShown() { [ "$(dots '#F2B84B')" -ge 10 ] && memberText | grep -qi "fishing"; }
waitFor 20 idleShown || fail "no idle dot or custom text for $b ($(memberText))"
shot member-idle
[ "$(ask disconnect)" = ok ] || fail "the driver did not disconnect"
offlineShown() { memberText | grep -qi "offline - 1"; }
waitFor 20 offlineShown || fail "$b is not shown offline ($(memberText))"
shot member-offline
[ "$(ask "login $b $password")" = ok ] || fail "$b could not sign in again"

# -- 6. Do not disturb with a custom text, chosen from the user panel, reaches the other member.
clickAt 130 $((height - 29))
sleep 0.4
key Down Down Down Return
sleep 0.5
clickAt 130 $((height - 29))
sleep 0.4
key Down Down Down Down Down Return
sleep 0.6
shot custom-status
typeText "Deep work"
key Return
dndSeen() { ask "user $a" | grep -q "^dnd Deep work"; }
waitFor 20 dndSeen || fail "$b does not see $a as do not disturb with the text ($(ask "user $a"))"
shot dnd

# -- 7. Ban with a reason from the member menu: removed, and the code no longer lets them in.
benY=$(( 54 + 40 + 46 + 23 ))
xdotool mousemove --window "$window" $((width - 180)) "$benY" sleep 0.2 click 3
sleep 0.5
shot member-menu
key Down Down Down Down Down Down Return
sleep 0.6
# The reason field of the centred ban dialog (290 high), 155 below its top.
clickAt $((width / 2)) $(((height - 290) / 2 + 155))
typeText "Spamming"
shot ban-dialog
key Return
banned() { [ "$(sql "select count(*) from bans where gid = $gid")" = 1 ] && [ "$(sql "select count(*) from members where gid = $gid")" = 1 ]; }
waitFor 20 banned || fail "$b was not banned ($(sql "select count(*) from bans where gid = $gid") bans)"
echo "ban reason: $(sql "select reason from bans where gid = $gid")"
[ "$(sql "select reason from bans where gid = $gid")" = "Spamming" ] || fail "the ban has not the typed reason"
case "$(ask "join $pasted")" in ok*) fail "a banned member joined again" ;; esac
sleep 0.6
shot banned

# -- 8. The same window at 144 dpi: the stored session signs in again and everything is drawn
# half as large again (the sidebar from 108 to 468, the member list 360 wide under an 81 high
# header).
reopenAt144
[ "$width" -ge 1620 ] || fail "the window is only $width wide at 144 dpi"
sidebar144() { ocr 360 $((height - 200)) 108 80 | grep -qi lounge; }
waitFor 20 sidebar144 || fail "the sidebar does not show the channels at 144 dpi ($(ocr 360 $((height - 200)) 108 80))"
members144() { ocr 360 $((height - 81)) $((width - 360)) 81 | grep -qiE "online ?- ?1"; }
waitFor 20 members144 || fail "the member list is not where it belongs at 144 dpi ($(ocr 360 $((height - 81)) $((width - 360)) 81))"
shot signed-in-144dpi
echo "144 dpi window: ${width}x${height}"
echo "end to end (community): passed"
