# Shared by tools/test, tools/run and tools/bench: set-up and the builds.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build="$root/build"
cache="${PZ_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/parlenza}"

pz_setup() {
  "$root/tools/setup"
  echo "== OpenSSL for Windows (cached in $cache)" >&2
  PZ_OPENSSL_ROOT=$("$root/tools/build-openssl-mingw" "$cache/openssl")
  export PZ_OPENSSL_ROOT
}

# pz_build NAME [cmake options...]: configure (once) and build one tree under build/.
pz_build() {
  local name=$1; shift
  echo "== build $name" >&2
  cmake -S "$root" -B "$build/$name" -G Ninja "$@" >/dev/null
  cmake --build "$build/$name"
}

pz_build_native() {
  pz_build native -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DPZ_SANITIZE=ON -DPZ_FUZZ=ON
}

pz_build_release() {
  pz_build release -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release -DPZ_TESTS=OFF
}

pz_build_win() {
  pz_build win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DPZ_OPENSSL_ROOT="$PZ_OPENSSL_ROOT" -DCMAKE_BUILD_TYPE=Release \
    -DPZ_NATIVE_SERVER="$build/native/server/parlenza-server"
}

# A Linux path as the Windows programs under Wine see it.
winpath() { local p=${1//\//\\}; echo "Z:$p"; }

# pz_bench_server WORK: a fresh release server on a free loopback port, its data in WORK/data,
# and a client data folder WORK/appdata that already trusts it (the client's APPDATA). Sets
# server_pid and port; the caller stops the server.
pz_bench_server() {
  local work=$1
  rm -rf "$work"
  mkdir -p "$work/data" "$work/appdata/Parlenza"
  "$build/release/server/parlenza-server" --data "$work/data" --bind 127.0.0.1 --port 0 --ws-port any \
    >"$work/server.out" 2>"$work/server.log" &
  server_pid=$!
  for _ in $(seq 1 100); do grep -q "(packets" "$work/server.out" 2>/dev/null && break; sleep 0.1; done
  port=$(sed -n 's/.*:\([0-9]*\) (packets.*/\1/p' "$work/server.out")
  [ -n "$port" ] || { echo "the server did not start (see $work/server.log)" >&2; return 1; }
  echo "127.0.0.1:$port $(sed -n 's/^fingerprint //p' "$work/server.out")" >"$work/appdata/Parlenza/known_server.txt"
}
