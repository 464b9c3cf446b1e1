#!/usr/bin/env bash
# End to end in a text channel: the real Parlenza.exe under Wine as A (the server's owner) and a
# native second client (the driver's session mode) as B. B posts 120 messages and A scrolls up
# to the channel's start; B types and A sees it; A sends, replies to B's last message, edits
# with Up, pins and opens the pins; B deletes the message A answered, mentions A and posts one
# message with every kind of markup; with A's window in the background B posts in A's channel
# and in another one: bringing the window back acknowledges the first (the server's read mark
# becomes its newest message), opening the second acknowledges it. Each step leaves a shot.
# Usage: chat_e2e.sh SERVER_BINARY E2E_DRIVER CLIENT_EXE WORK_DIR ARTIFACTS_DIR
set -euo pipefail
server=$1 driver=$2 exe=$3 work=$4 artifacts=$5
root=$(cd "$(dirname "$0")/../.." && pwd)
e2eName=chat
source "$root/tests/e2e/e2e_lib.sh"
printf 'tray=0\n' >"$work/appdata/Parlenza/settings.ini"

peer="" other=""
cleanup() {
  [ -n "$peer" ] && { echo quit >&8 2>/dev/null || true; }
  [ -n "$other" ] && kill "$other" 2>/dev/null || true
  stopClient
  setDpi 96
  stopServer
}
trap cleanup EXIT

startServer
trustServer

# A owns the server "Harbour" with the channels general and random; B joins it.
a="ann$RANDOM" b="bea$RANDOM" password='Lantern-Orbit-47'
setup=$(printf 'register %s %s\nserver Harbour\n' "$a" "$password" | "$driver" session "$port" "$mails")
gid=$(echo "$setup" | sed -n 2p | sed 's/^ok //')
[ -n "$gid" ] || fail "no server for $a: $setup"
answers=$(printf 'login %s %s\nchannel %s general\ntext %s random\ninvite %s\nquit\n' "$a" "$password" "$gid" "$gid" "$gid" |
  "$driver" session "$port" "$mails")
general=$(echo "$answers" | sed -n 2p | sed 's/^ok //')
random=$(echo "$answers" | sed -n 3p | sed 's/^ok //')
code=$(echo "$answers" | sed -n 4p | sed 's/^ok //')
[[ "$general" =~ ^[0-9]+$ && "$random" =~ ^[0-9]+$ && -n "$code" ]] || fail "no channels or invite: $answers"
coproc B { "$driver" session "$port" "$mails"; }
peer=$B_PID
exec 7<&"${B[0]}" 8>&"${B[1]}"
ask() { echo "$1" >&8; local line; read -r -t 60 line <&7 || line="(no answer)"; echo "$line"; }
[ "$(ask "register $b $password")" = ok ] || fail "could not register $b"
case "$(ask "join $code")" in ok*) ;; *) fail "$b could not join" ;; esac
reply=$(ask "flood $general 120")
[ "${reply%% *}" = ok ] || fail "the flood failed: $reply"
last=${reply#ok }
aid=$(sql "select id from users where name = '$a'")

# -- 1. A signs in through the form and opens the server: the newest page of general.
launchClient
waitFor 30 findClient || fail "Parlenza.exe did not start"
waitFor 20 findWindow || fail "no window titled Parlenza"
xdotool windowsize "$window" 1320 840 >/dev/null 2>&1 || true
discShown() { grab && [ "$(countColour '#38C98A')" -ge 8 ]; }
waitFor 30 discShown || fail "not connected"
typeText "$a"; key Tab; typeText "$password"; key Tab; typeText abcd; key Return
signedIn() { grep -q "signed in as user" "$log"; }
waitFor 20 signedIn || fail "not signed in"
sleep 1
clickAt 36 104
grab
read -r width height <<<"$(identify -format '%w %h' "$work/cur.png")"
# The list: right of the sidebar, under the header, above the composer; the member list (240
# wide) shows at this width.
listX=312 listY=54 listW=$((width - 312 - 240)) listH=$((height - 54 - 80))
listText() { ocr "$listW" "$listH" "$listX" "$listY"; }
onList() { listText | grep -qi "$1"; }
waitFor 20 onList "message 120" || fail "the newest message is not shown ($(listText))"
shot channel

# -- 2. Scrolling up loads the older pages until the channel's start.
xdotool mousemove --window "$window" $((listX + listW / 2)) $((listY + listH / 2))
started=0
for _ in $(seq 1 80); do
  xdotool click --repeat 5 --delay 30 4
  sleep 0.2
  if onList "start of the #general"; then started=1; break; fi
done
[ "$started" = 1 ] || fail "scrolling up never reached the channel's start ($(listText))"
shot channel-start
xdotool mousemove --window "$window" $((listX + 60)) $((listY + 40))

# -- 3. B types: the typing line names B.
# A typer keeps sending notices while typing; the line lasts 6 s after each.
typingBand() { ocr "$listW" 26 "$listX" $((height - 26)); }
typingShown() { typingBand | grep -qiE "${b:0:3}[0-9il|]* ?is typing"; }  # OCR may read 1 as l
shown=0
for _ in 1 2 3 4; do
  [ "$(ask "typing $general")" = ok ] || fail "the typing notice was refused"
  if waitFor 4 typingShown; then shown=1; break; fi
done
[ "$shown" = 1 ] || fail "no typing line for $b ($(typingBand))"
shot typing

# -- 4. A sends (the list jumps back to the newest messages).
composerX=$((listX + 200)) composerY=$((height - 24 - 25))
clickAt "$composerX" "$composerY"
typeText "hello from ann"
key Return
sent() { [ "$(sql "select count(*) from messages where uid = $aid and content = 'hello from ann'")" = 1 ]; }
waitFor 20 sent || fail "A's message was not stored"
waitFor 10 onList "hello from ann" || fail "A's message is not in the list ($(listText))"
shot sent

# -- 5. A replies to B's last flood message through its menu: right-click, then "Reply", the
# menu's first item (menus take the arrow keys).
# The words of the last grab with their centres, in window pixels: "WORD X Y" per line.
words() {
  convert "$work/cur.png" -resize 200% "$work/words.png"
  tesseract "$work/words.png" - --psm 11 tsv 2>/dev/null |
    awk -F'\t' 'NR > 1 && $12 != "" { printf "%s %d %d\n", $12, ($7 + $9 / 2) / 2, ($8 + $10 / 2) / 2 }'
}
wordAt() { grab; words | awk -v w="$1" '$1 == w { print $2, $3; exit }'; }
menuOn() {  # WORD DOWNS: right-click the word, then the menu's item that many Downs away
  local x y
  read -r x y <<<"$(wordAt "$1")"
  [ -n "${y:-}" ] || fail "\"$1\" is not on screen"
  xdotool mousemove --window "$window" "$x" "$y" sleep 0.1 click 3
  sleep 0.6
  import -window root "$work/screen.png" 2>/dev/null && cp "$work/screen.png" "$artifacts/e2e-chat-menu-$1.png"
  for _ in $(seq 1 "$2"); do key Down; done
  key Return
}
menuOn 120 1
shot replying
typeText "a reply"
key Return
replied() { [ "$(sql "select count(*) from messages where uid = $aid and reply = $last")" = 1 ]; }
waitFor 20 replied || fail "the reply was not stored as a reply to $last"

# -- 6. Up in the empty composer edits the newest own message.
key Up
sleep 0.3
key ctrl+a
typeText "an edited reply"
key Return
edited() { [ "$(sql "select count(*) from messages where uid = $aid and reply = $last and edited = 1 and content = 'an edited reply'")" = 1 ]; }
waitFor 20 edited || fail "the edit was not stored"
# The marker is small muted text: OCR sometimes misreads its last letters ("(editea)").
waitFor 10 onList "(edit" || fail "the edited message is not marked ($(listText))"
shot edited

# -- 7. A pins the reply ("Pin message", the fifth item of the owner's own message: Reply,
# Copy text, Add reaction, Edit message, Pin message) and opens the pins.
menuOn edited 5
pinned() { [ "$(sql "select count(*) from messages where uid = $aid and pinned = 1")" = 1 ]; }
waitFor 20 pinned || fail "the pin was not stored"
clickAt $((width - 73)) 27  # the header's pin button, second from the right
sleep 1
# Popups are windows of their own: read from the whole screen.
pinsShown() {
  import -window root "$work/screen.png" 2>/dev/null
  tesseract "$work/screen.png" - --psm 11 2>/dev/null | grep -q "Pinned messages"
}
waitFor 10 pinsShown || fail "the pins popup did not open"
cp "$work/screen.png" "$artifacts/e2e-chat-pins.png"
key Escape

# -- 8. B deletes the message A answered, mentions A and posts every kind of markup.
[ "$(ask "delete $last")" = ok ] || fail "$b could not delete their message"
waitFor 10 onList "message was delet" || fail "the reply does not say its message is gone ($(listText))"
case "$(ask "send $general @$a look here")" in ok*) ;; *) fail "the mention was not sent" ;; esac
amberBar() { grab && [ "$(countColour '#F2B84B' 3 "2x$listH+$listX+$listY")" -ge 20 ]; }
waitFor 10 amberBar || fail "the mention has no amber bar"
markup="**bold** *italic* __under__ ~~strike~~ \`code\` ||secret|| https://example.com @$a $(printf '\xF0\x9F\x98\x80')"
case "$(ask "send $general $markup")" in ok*) ;; *) fail "the markup message was not sent" ;; esac
waitFor 10 onList "example.com" || fail "the markup message is not shown ($(listText))"
shot markup

# -- 9. Unread marks: with the window in the background, a message in general is not read;
# bringing the window back reads it. A message in random stays unread until it is opened.
xev -geometry 300x200+10+10 >/dev/null 2>&1 &
other=$!
sleep 1.5
reply=$(ask "send $general while you were away")
mid=${reply#ok }
sleep 1.5
mark() { sql "select mid from read_marks where uid = $aid and cid = $1"; }
[ "$(mark "$general")" != "$mid" ] || fail "the background window read the message at once"
kill "$other" 2>/dev/null || true
other=""
xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
readMark() { [ "$(mark "$1")" = "$2" ]; }
waitFor 10 readMark "$general" "$mid" || fail "bringing the window back did not read general ($(mark "$general") vs $mid)"
reply=$(ask "send $random over here")
mid2=${reply#ok }
sleep 1
[ "$(mark "$random")" != "$mid2" ] || fail "random was read without being opened"
shot unread
read -r cx cy <<<"$(wordAt random)"
[ -n "${cy:-}" ] || fail "the channel random is not in the sidebar"
clickAt "$cx" "$cy"
waitFor 10 readMark "$random" "$mid2" || fail "opening random did not read it ($(mark "$random") vs $mid2)"
shot random

# -- 10. The window again at 144 dpi, with the messages half as large again.
reopenAt144
listX=468 listY=81 listW=$((width - 468 - 360)) listH=$((height - 81 - 120))
# The window opens where it was: the server, in its first text channel.
onOpenChannel() { onList "look here" || onList "over here"; }
waitFor 20 onOpenChannel || fail "no messages at 144 dpi ($(listText))"
shot markup-144dpi
echo "end to end (chat): passed"
