#!/usr/bin/env bash
# End to end through the real window: the reference server (robot check off) and the real
# Parlenza.exe under Wine on the test display, driven by synthetic mouse and keyboard input.
# A first connection asks to trust the server and shows the fingerprint the server printed;
# a new account is registered (the code read from the server's mail folder) and verified;
# after a restart the client is signed in again without typing; a sign-out from elsewhere
# returns it to the sign-in form; a wrong password shows the server's message and a new
# robot-check picture; the sign-in form is shown once more at 144 dpi. Every step leaves a
# screenshot in the artifacts folder.
# Usage: signup_e2e.sh SERVER_BINARY E2E_DRIVER CLIENT_EXE WORK_DIR ARTIFACTS_DIR
set -euo pipefail
server=$1 driver=$2 exe=$3 work=$4 artifacts=$5
root=$(cd "$(dirname "$0")/../.." && pwd)
e2eName=signup
source "$root/tests/e2e/e2e_lib.sh"
# Closing the window quits instead of hiding in the notification area.
printf 'tray=0\n' >"$work/appdata/Parlenza/settings.ini"

cleanup() {
  stopClient
  setDpi 96
  stopServer
}
trap cleanup EXIT

startServer
startClient() {
  launchClient
  waitFor 30 findClient || fail "Parlenza.exe did not start"
  waitFor 20 findWindow || fail "no window titled Parlenza"
}
count() { grep -c "$1" "$log" || true; }

# The window's pixels (client area) into $work/cur.png, and the whole screen as an artifact.
grab() { import -window "$window" "$work/cur.png"; }
shot() {
  sleep "${2:-0.6}"
  grab
  cp "$work/cur.png" "$artifacts/e2e-$1.png"
  import -window root "$artifacts/e2e-$1-screen.png"
}
size() { identify -format '%w %h' "$work/cur.png"; }
# Pixels of one colour (within a few percent) as blobs, letters of one word merged: one line
# "x y w h" per blob, from the top of the window down.
blobs() {
  convert "$work/cur.png" -alpha off -fuzz "${2:-3}%" -fill black +opaque "$1" -fill white -opaque "$1" \
    -morphology Dilate Rectangle:9x3 -define connected-components:verbose=true \
    -define connected-components:area-threshold=12 -connected-components 8 null: 2>/dev/null |
    awk '$NF == "srgb(255,255,255)" || $NF == "gray(255)" { split($2, g, /[x+]/); print g[3], g[4], g[1], g[2] }' |
    sort -n -k2
}
clickAt() {
  xdotool mousemove --window "$window" "$1" "$2" sleep 0.1 click 1
  sleep 0.4
}
clickBlob() {  # the centre of a blob line "x y w h"
  local x y w h
  read -r x y w h <<<"$1"
  clickAt $((x + w / 2)) $((y + h / 2))
}

accent='#3D8BFF'
danger='#FF5D5D'
success='#38C98A'

# Conditions the steps wait for (each grabs the window afresh).
discShown() { grab; [ "$(countColour "$success")" -ge 8 ]; }

# -- 1. First connection: the identity question with the fingerprint the server printed.
trustButton() { grab; button=$(blobs "$accent" | awk '$3 >= 80 && $4 >= 30' | tail -n 1); [ -n "$button" ]; }
startClient
waitFor 30 trustButton || fail "no identity question with a 'Trust and connect' button"
shot trust-dialog
[ -z "$(cat "$work/appdata/Parlenza/known_server.txt" 2>/dev/null)" ] || fail "the server was trusted before the user said so"
trustButton || fail "the identity dialog went away"
# The fingerprint the dialog shows, read back from the screen: the dialog (480 wide, centred)
# from its top down to its buttons.
read -r bx by bw bh <<<"$button"
read -r width height <<<"$(size)"
dialogX=$(((width - 480) / 2))
dialogY=$(((height - 330) / 2))
expected=$(echo "$fingerprint" | tr -cd '0-9A-F')
echo "fingerprint printed: $expected"
# The code face's dotted zero costs the reader a character now and then, differently at each
# scale: read at three scales and keep the closest reading. It must hold the fingerprint with at
# most eight characters read wrongly (a random other fingerprint differs in about forty).
misread=99
for scale in 300 400 500; do
  convert "$work/cur.png" -crop "480x$((by - dialogY))+$dialogX+$dialogY" +repage \
    -colorspace Gray -resize "$scale%" -negate "$work/fingerprint.png"
  shown=$(tesseract "$work/fingerprint.png" - --psm 6 -c tessedit_char_whitelist=0123456789ABCDEF: 2>/dev/null |
    tr -cd '0-9A-F')
  echo "fingerprint shown at $scale%: $shown"
  wrong=$(python3 -c '
import sys
want, got = sys.argv[1], sys.argv[2]
row = [0] * (len(got) + 1)  # a match may start anywhere in what was read
for i, a in enumerate(want, 1):
    prev, row = row, [i] + [0] * len(got)
    for j, b in enumerate(got, 1):
        row[j] = min(prev[j] + 1, row[j - 1] + 1, prev[j - 1] + (a != b))
print(min(row))' "$expected" "$shown")
  if [ "$wrong" -lt "$misread" ]; then misread=$wrong; fi
done
echo "characters read wrongly: $misread"
[ "$misread" -le 8 ] || fail "the dialog does not show the server's fingerprint"

clickBlob "$button"
waitFor 20 grep -q "hello from Parlenza/" "$log" || fail "the server saw no greeting after the trust"
grep -q "$fingerprint" "$work/appdata/Parlenza/known_server.txt" || fail "the fingerprint was not pinned"

# -- 2. The sign-in form, connected.
waitFor 20 discShown || fail "no green connection disc on the sign-in screen"
# The main button ("Log in"): the widest accent blob; its height is compared at 144 dpi.
mainButtonHeight() { blobs "$accent" | sort -n -k3 | tail -n 1 | awk '{print $4}'; }
button96=$(mainButtonHeight)
shot signin 0
register=$(blobs "$accent" | tail -n 1)
[ -n "$register" ] || fail "no Register link"
clickBlob "$register"
shot register-empty

# -- 3. Registration: the focus starts in the e-mail field; Tab walks the form.
user="mira$RANDOM"
email="$user@example.net"
password='Lantern-Orbit-47'
typeText "$email"
key Tab
typeText "$user"
key Tab Tab
typeText "$password"
key Tab
typeText "$password"
key Tab
typeText "abcd"
read -r width height <<<"$(size)"
# The card is 440 wide and centred; its content starts 32 in. The form is taller than the
# window, so the card sits 16 from the top; the two checkboxes are 688 and 728 below the
# content's start (30 below the card's top), their boxes 2 lower, 18 high.
cardLeft=$(((width - 440) / 2))
boxX=$((cardLeft + 32 + 9))
grab
clickAt "$boxX" $((16 + 30 + 688 + 2 + 9))
clickAt "$boxX" $((16 + 30 + 728 + 2 + 9))
# The country of the phone number from the searchable list (the select box is 262 below the
# content's start, 118 x 40): typing filters it, Enter picks the first match and moves the
# focus to the number.
clickAt $((cardLeft + 32 + 50)) $((16 + 30 + 262 + 20))
sleep 0.5
import -window root "$artifacts/e2e-country-list-screen.png"
typeText "germ"
import -window root "$artifacts/e2e-country-list-filtered-screen.png"
key Return
typeText "301234567"
countryShown() {
  grab
  convert "$work/cur.png" -crop "118x40+$((cardLeft + 32))+$((16 + 30 + 262))" +repage -colorspace Gray -resize 400% \
    -negate "$work/country.png"
  country=$(tesseract "$work/country.png" - --psm 7 2>/dev/null | tr -cd '+0-9')
  [ "$country" = "+49" ]
}
waitFor 10 countryShown || fail "the chosen country does not show its dialling code (+49, read: $country)"
echo "country code shown: $country"
shot register-filled 0
ticked=$(blobs "$accent" | awk -v x="$boxX" '$1 <= x && $1 + $3 >= x && $3 < 40' | wc -l)
[ "$ticked" -ge 2 ] || fail "the age and terms boxes are not ticked ($ticked)"
# Enter in the robot-check field (634 below the content's start, 42 high) sends the form.
clickAt $((cardLeft + 32 + 120)) $((16 + 30 + 634 + 21))
xdotool mousemove --window "$window" 5 5
key Return
waitFor 20 grep -q "account [0-9]* registered" "$log" || fail "the server registered no account"
shot verify-email 1

# -- 4. The code from the mail the server wrote.
waitFor 10 bash -c "grep -rl '$email' '$mails' >/dev/null 2>&1" || fail "no mail to $email"
code=$(grep -rh -o '\b[0-9]\{6\}\b' "$(grep -rl "$email" "$mails" | head -n 1)" | head -n 1)
[ -n "$code" ] || fail "no code in the mail"
signedBefore=$(count "signed in as user")
typeText "$code"
key Return
waitFor 20 bash -c "[ \$(grep -c 'signed in as user' '$log') -gt $signedBefore ]" || fail "not signed in after the code"
shot signed-in 1
grep 'signed in as user' "$log" | tail -n 1

# -- 5. Quit and start again: "Keep me signed in" (on by default) signs in without typing.
[ -s "$work/appdata/Parlenza/session.dat" ] || fail "no stored session"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
waitFor 15 clientGone || fail "the client did not quit on close"
stopClient
signedBefore=$(count "signed in as user")
startClient
waitFor 30 bash -c "[ \$(grep -c 'signed in as user' '$log') -gt $signedBefore ]" || fail "not signed in again after the restart"
shot signed-in-again 1.5

# -- 6. Signed out from elsewhere: back to the sign-in form, the stored session gone.
"$driver" logout-all "$port" "$user" "$password"
waitFor 10 bash -c "[ ! -s '$work/appdata/Parlenza/session.dat' ]" || fail "the stored session was kept after the sign-out"
shot signed-out 1.5

# -- 7. A wrong password: the server's message and a new robot-check picture.
read -r width height <<<"$(size)"
grab
key ctrl+a
typeText "$user"
key Tab
typeText "not-the-password-1"
key Tab
typeText "abcd"
# The robot-check picture sits 290 below the content's start of the centred 598-high card.
cardTop=$(( (height - 598 - 30) / 2 ))
[ "$cardTop" -ge 16 ] || cardTop=16
capX=$((cardLeft + 32)) capY=$((cardTop + 30 + 290))
convert "$work/cur.png" -crop "220x76+$capX+$capY" +repage "$work/captcha-before.png"
key Return
refused() {
  grab
  convert "$work/cur.png" -crop "220x76+$capX+$capY" +repage "$work/captcha-after.png"
  changed=$(compare -metric AE "$work/captcha-before.png" "$work/captcha-after.png" null: 2>&1 || true)
  [ "${changed%% *}" -gt 500 ] 2>/dev/null && [ "$(countColour "$danger")" -ge 30 ]
}
waitFor 20 refused || fail "no new robot-check picture (changed: $changed) or no error in the danger colour"
echo "robot-check pixels changed: $changed"
shot wrong-password 0

# -- 8. The sign-in form at 144 dpi.
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4 >/dev/null 2>&1 || true
waitFor 15 clientGone || fail "the client did not quit on close"
stopClient
setDpi 144
startClient
# At 144 dpi the window draws everything half as large again: the main button is about 1.5
# times as high as at 96 dpi (the status line may then be below the window's edge).
button144() { grab && [ "$(mainButtonHeight)" -ge $((button96 * 13 / 10)) ] 2>/dev/null; }
waitFor 30 button144 || fail "the sign-in screen is not drawn at 144 dpi (button $(mainButtonHeight) high, $button96 at 96 dpi)"
shot signin-144dpi 0
setDpi 96
read -r width height <<<"$(size)"
echo "144 dpi window: ${width}x${height}, main button $(mainButtonHeight) high ($button96 at 96 dpi)"
echo "end to end (sign-up and sign-in): passed"
