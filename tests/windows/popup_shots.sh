#!/usr/bin/env bash
# Screenshots of a toast, a tooltip and a menu: runs the popup tests' scene under Wine and
# saves the test display each time the scene says it is ready. A compositor is started on the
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
exit $status
