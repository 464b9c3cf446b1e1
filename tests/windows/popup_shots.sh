#!/usr/bin/env bash
# Screenshots of a toast, a tooltip and a menu: runs the popup tests' scene under Wine and
# saves the test display each time the scene says it is ready. Each shot must show its popup:
# the three differ from each other, and the toast shows the red of its error toast. A compositor is started on the
# display when none runs, so partial alpha is blended as on Windows.
# Usage: popup_shots.sh WIN_POPUP_TESTS_EXE ARTIFACTS_DIR
set -euo pipefail
exe=$1
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
marks=$(mktemp -d)
compositor=
cleanup() {
  [ -n "$compositor" ] && kill "$compositor" 2>/dev/null || true
  rm -rf "$marks"
}
trap cleanup EXIT
if command -v xcompmgr >/dev/null; then
  xcompmgr >/dev/null 2>&1 &
  compositor=$!
  sleep 0.5
  # It leaves at once when the display already has a compositor.
  kill -0 "$compositor" 2>/dev/null || compositor=
fi

PZ_SHOT_DIR="$marks" WINEDEBUG=-all "$here/../../tools/wine-exec" "$exe" --gtest_filter='*ScreenshotScene' &
scene=$!
status=0
for name in toast tooltip popup; do
  for _ in $(seq 1 300); do [ -f "$marks/$name.ready" ] && break; sleep 0.1; done
  if [ ! -f "$marks/$name.ready" ]; then echo "popup_shots: the scene did not show the $name" >&2; status=1; break; fi
  sleep 0.3  # the compositor's next frame
  import -display "$DISPLAY" -window root "$out/popup-$name.png"
  touch "$marks/$name.done"
done
wait "$scene" || status=1
for name in toast tooltip popup; do
  [ -s "$out/popup-$name.png" ] || { echo "popup_shots: no $out/popup-$name.png" >&2; status=1; }
done
[ $status -eq 0 ] || exit $status
differ() {
  local n
  n=$(compare -metric AE "$out/popup-$1.png" "$out/popup-$2.png" null: 2>&1 || true)
  [ "${n%% *}" -gt 200 ] 2>/dev/null || { echo "popup_shots: the $1 and $2 shots are alike ($n pixels differ)" >&2; status=1; }
}
differ toast tooltip
differ tooltip popup
differ toast popup
red=$(convert "$out/popup-toast.png" -alpha off -fuzz 6% -fill black +opaque '#FF5D5D' -fill white -opaque '#FF5D5D' \
  -format '%[fx:round(mean*w*h)]' info:)
[ "$red" -ge 20 ] || { echo "popup_shots: the error toast's red is not on screen ($red pixels)" >&2; status=1; }
exit $status
