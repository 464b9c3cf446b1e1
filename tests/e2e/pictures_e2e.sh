#!/usr/bin/env bash
# End to end with pictures: native clients (the driver's session mode) upload a PNG avatar for
# the owner, a server icon, and a two-frame GIF avatar for a second member; a third member has
# none. The real Parlenza.exe under Wine signs in as the owner and opens the server: the rail
# shows the icon, the member list the PNG, the moving GIF and the third member's initial on the
# colour of their id. Shots 300 ms apart differ only where the GIF is.
# Usage: pictures_e2e.sh SERVER_BINARY E2E_DRIVER CLIENT_EXE WORK_DIR ARTIFACTS_DIR
set -euo pipefail
server=$1 driver=$2 exe=$3 work=$4 artifacts=$5
root=$(cd "$(dirname "$0")/../.." && pwd)
e2eName=pictures
source "$root/tests/e2e/e2e_lib.sh"
printf 'tray=0\n' >"$work/appdata/Parlenza/settings.ini"

members_pids=()
cleanup() {
  echo quit >&8 2>/dev/null || true
  touch "$work/done"
  for p in "${members_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  stopClient
  stopServer
}
trap cleanup EXIT

startServer
trustServer

# Pictures in colours nothing else on screen uses.
magenta='#FF00FF' cyan='#00FFFF' red='#FF0000' blue='#0000FF'
convert -size 128x128 "xc:$magenta" "$work/icon.png"
convert -size 96x96 "xc:$cyan" "$work/owner.png"
convert -delay 20 -size 64x64 "xc:$red" "xc:$blue" -loop 0 "$work/moving.gif"

# The owner stays connected through a coprocess; the members through pipes kept open.
a="ann$RANDOM" b="bea$RANDOM" c="cal$RANDOM" password='Lantern-Orbit-47'
coproc A { "$driver" session "$port" "$mails"; }
exec 7<&"${A[0]}" 8>&"${A[1]}"
ask() { echo "$1" >&8; local line; read -r -t 30 line <&7 || line="(no answer)"; echo "$line"; }
[ "$(ask "register $a $password")" = ok ] || fail "could not register $a"
reply=$(ask "server Pictures")
[ "${reply%% *}" = ok ] || fail "no server: $reply"
gid=${reply#ok }
[ "$(ask "icon $gid $work/icon.png")" = ok ] || fail "the server icon was not set"
[ "$(ask "avatar $work/owner.png")" = ok ] || fail "the owner's avatar was not set"
reply=$(ask "invite $gid")
code=${reply#ok }
[ "${reply%% *}" = ok ] || fail "no invite: $reply"

member() {  # NAME [AVATAR]: registers, joins and stays online until the test ends
  {
    printf 'register %s %s\njoin %s\n' "$1" "$password" "$code"
    [ -n "${2:-}" ] && printf 'avatar %s\n' "$2"
    while [ ! -f "$work/done" ]; do sleep 0.2; done
  } 2>/dev/null | "$driver" session "$port" "$mails" >"$work/$1.out" 2>&1 &
  members_pids+=($!)
}
answered() { [ "$(grep -c '^ok' "$work/$1.out" 2>/dev/null)" -ge "$2" ]; }
member "$b" "$work/moving.gif"
member "$c"
waitFor 30 answered "$b" 3 || fail "$b did not join with a GIF avatar: $(cat "$work/$b.out")"
waitFor 30 answered "$c" 2 || fail "$c did not join: $(cat "$work/$c.out")"
[ "$(sql "select count(*) from files")" = 3 ] || fail "the server does not hold three pictures"

count() {  # COLOUR [CROP]
  convert "$work/cur.png" ${2:+-crop "$2" +repage} -alpha off -fuzz 3% -fill black +opaque "$1" -fill white \
    -opaque "$1" -format '%[fx:round(mean*w*h)]' info:
}

# -- Sign in as the owner through the form and open the server from the rail.
launchClient
waitFor 30 findClient || fail "Parlenza.exe did not start"
waitFor 20 findWindow || fail "no window titled Parlenza"
xdotool windowsize "$window" 1280 800 >/dev/null 2>&1 || true
connected() { grab && [ "$(count '#38C98A')" -ge 8 ]; }
waitFor 30 connected || fail "not connected"
xdotool type --delay 40 "$a"; xdotool key Tab; xdotool type --delay 40 "$password"; xdotool key Tab
xdotool type --delay 40 abcd; xdotool key Return
signedIn() { grep -q "signed in as user" "$log"; }
waitFor 20 signedIn || fail "not signed in"
sleep 1
read -r width height <<<"$(identify -format '%w %h' "$work/cur.png")"
rail="72x$((height - 60))+0+60"
iconShown() { grab && [ "$(count "$magenta" "$rail")" -ge 600 ]; }
waitFor 20 iconShown || fail "the rail does not show the server icon ($(count "$magenta" "$rail") icon pixels)"
clickAt 36 104
list="240x$((height - 54))+$((width - 240))+54"
# The third member's initial sits on the colour of their id modulo 6.
colours=('#34C77B' '#16A6B6' '#FF9F43' '#B07CFF' '#F6C544' '#3D8BFF')
third=${colours[$(( $(sql "select id from users where name = '$c'") % 6 ))]}
avatarsShown() {
  grab && [ "$(count "$cyan" "$list")" -ge 300 ] && [ $(( $(count "$red" "$list") + $(count "$blue" "$list") )) -ge 300 ] &&
    [ "$(count "$third" "$list")" -ge 300 ]
}
waitFor 30 avatarsShown ||
  fail "the member list lacks a picture (cyan $(count "$cyan" "$list"), GIF $(count "$red" "$list")+$(count "$blue" "$list"), initial disc $(count "$third" "$list"))"
xdotool mousemove --window "$window" $((width / 2)) $((height / 2))
sleep 0.5
shot rail-and-members
convert "$work/cur.png" -crop "$rail" +repage "$artifacts/e2e-pictures-rail.png"
convert "$work/cur.png" -crop "$list" +repage "$artifacts/e2e-pictures-members.png"

# -- The GIF moves, nothing else does: pairs of shots 300 ms apart. Where the GIF is: the
# bounding box of its two colours in the member list, in window coordinates, with a margin.
gifBox() {
  convert "$work/cur.png" -crop "$list" +repage -alpha off -fuzz 3% -fill white -opaque "$red" -opaque "$blue" \
    -fill black +opaque white -format '%@' info:
}
read -r gw gh gx gy <<<"$(gifBox | tr 'x+' '  ')"
gx=$((gx + width - 240 - 3)) gy=$((gy + 54 - 3)) gw=$((gw + 6)) gh=$((gh + 6))
echo "GIF avatar at ${gw}x${gh}+${gx}+${gy}"
moved=0
for i in 1 2 3 4 5 6; do
  grab; cp "$work/cur.png" "$work/before.png"
  sleep 0.3
  grab; cp "$work/cur.png" "$work/after.png"
  changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1 || true)
  [ "${changed%% *}" = 0 ] && continue
  box=$(convert "$work/before.png" "$work/after.png" -compose difference -composite -colorspace gray -threshold 2% -format '%@' info:)
  read -r dw dh dx dy <<<"$(echo "$box" | tr 'x+' '  ')"
  echo "pair $i: $changed pixels changed in $box"
  [ "$dx" -ge "$gx" ] && [ "$dy" -ge "$gy" ] && [ $((dx + dw)) -le $((gx + gw)) ] && [ $((dy + dh)) -le $((gy + gh)) ] ||
    { cp "$work/before.png" "$artifacts/e2e-pictures-before.png"; cp "$work/after.png" "$artifacts/e2e-pictures-after.png"
      fail "pixels outside the GIF avatar changed ($box, the GIF is at ${gw}x${gh}+${gx}+${gy})"; }
  moved=$((moved + 1))
  [ "$moved" -ge 2 ] && { cp "$work/before.png" "$artifacts/e2e-pictures-gif-1.png"; cp "$work/after.png" "$artifacts/e2e-pictures-gif-2.png"; }
done
[ "$moved" -ge 1 ] || fail "the GIF avatar never moved in six pairs of shots"
echo "end to end (pictures): passed"
