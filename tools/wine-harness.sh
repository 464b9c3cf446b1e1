# Wine test harness, sourced by tools/test and tools/run:
#   wine_up DIR   - prefix DIR/wineprefix (created once), a free Xvfb display, openbox on it,
#                   a persistent wineserver warmed up; exports WINEPREFIX, DISPLAY, WINEDEBUG.
#   wine_down     - stops every process wine_up started.
# Set PZ_USE_DISPLAY=1 to use the current $DISPLAY instead of a virtual one.

_wine_pids=()
_wine_xvfb_started=0

_wine_bin() { if [ -x /usr/lib/wine/wine64 ]; then echo /usr/lib/wine/wine64; else echo wine; fi; }
_wineserver_bin() { if [ -x /usr/lib/wine/wineserver64 ]; then echo /usr/lib/wine/wineserver64; else echo wineserver; fi; }

wine_up() {
  local dir=$1
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  export WINEPREFIX="$dir/wineprefix" WINEDEBUG=-all WINEARCH=win64
  export WINEDLLOVERRIDES="mscoree,mshtml="

  if [ "${PZ_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
    :
  else
    # Xvfb picks a free display number itself and reports it on the given descriptor.
    local dfile="$dir/xvfb.display"
    rm -f "$dfile"
    Xvfb -displayfd 3 -screen 0 2048x1536x24 -nolisten tcp -noreset 3>"$dfile" >"$dir/xvfb.log" 2>&1 &
    _wine_pids+=($!)
    _wine_xvfb_started=1
    local i
    for i in $(seq 1 100); do [ -s "$dfile" ] && break; sleep 0.05; done
    [ -s "$dfile" ] || { echo "wine harness: Xvfb did not start (see $dir/xvfb.log)" >&2; return 1; }
    export DISPLAY=":$(head -n 1 "$dfile")"
    # A bare display has no resource database, and then every X resource look-up (hundreds per
    # painted frame under Wine) reads the home folder's resource files again; one entry stops it.
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	96" || true
    # Without a window manager, hiding an activated window stalls for seconds.
    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    _wine_pids+=($!)
    if [ "${PZ_COMPOSITOR:-0}" = 1 ] && command -v xcompmgr >/dev/null; then
      xcompmgr >"$dir/xcompmgr.log" 2>&1 &
      _wine_pids+=($!)
    fi
  fi

  if [ ! -f "$WINEPREFIX/.pz-ready" ]; then
    echo "wine harness: creating the Wine prefix (once)" >&2
    rm -rf "$WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    "$(_wineserver_bin)" -w
    touch "$WINEPREFIX/.pz-ready"
  fi
  # A persistent wineserver, warmed up once; otherwise every test start pays for it.
  "$(_wineserver_bin)" -p >/dev/null 2>&1 || true
  "$(_wine_bin)" cmd /c exit >/dev/null 2>&1 || true
}

wine_down() {
  if [ -n "${WINEPREFIX:-}" ]; then "$(_wineserver_bin)" -k >/dev/null 2>&1 || true; fi
  local p
  for p in "${_wine_pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${_wine_pids[@]}"; do wait "$p" 2>/dev/null || true; done
  _wine_pids=()
}
