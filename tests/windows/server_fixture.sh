#!/usr/bin/env bash
# Starts or stops the native reference server for the Windows tests, which run under Wine and
# cannot start it themselves. Usage: server_fixture.sh start|stop SERVER_BINARY DIR
set -euo pipefail
cmd=$1 bin=$2 dir=$3
case "$cmd" in
start)
  rm -rf "$dir" && mkdir -p "$dir"
  "$bin" --data "$dir/data" --bind 127.0.0.1 --port 0 --ws-port any --captcha off --limit-register 0 --limit-mail 0 --limit-signin 0 --limit-account 0 --limit-messages 0 >"$dir/server.out" 2>"$dir/server.log" &
  echo $! >"$dir/server.pid"
  for _ in $(seq 1 300); do
    grep -q '(packets' "$dir/server.out" 2>/dev/null && exit 0
    kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
    sleep 0.1
  done
  echo "the server did not start:" >&2
  cat "$dir/server.out" "$dir/server.log" >&2
  exit 1
  ;;
stop)
  if [ -f "$dir/server.pid" ]; then
    kill -TERM "$(cat "$dir/server.pid")" 2>/dev/null || true
    rm -f "$dir/server.pid"
  fi
  ;;
esac
