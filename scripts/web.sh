#!/usr/bin/env bash
# Builds the web version of Clear Round (WebAssembly and WebGL2) and serves it on 127.0.0.1:
#   scripts/web.sh [PORT]      build, then serve at http://127.0.0.1:PORT/ (8000; 0 picks a free port)
#   scripts/web.sh --build     build only; the page is build/web/index.html
# It installs what it needs from Debian (scripts/setup.sh web), builds the libraries once from
# Debian's source packages into a cache outside the checkout (scripts/web_libs.sh;
# $CLEARROUND_WEB_CACHE, else ~/.cache/clearround-web) and the game from the same sources as the
# desktop build (web/CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
mode="serve"
port=8000
case "${1:-}" in
    --build) mode="build" ;;
    "") ;;
    *[!0-9]*) echo "usage: scripts/web.sh [PORT] | --build" >&2; exit 2 ;;
    *) port="$1" ;;
esac

bash scripts/setup.sh web
export NODE_PATH=/usr/share/nodejs
bash scripts/web_libs.sh
CACHE="${CLEARROUND_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/clearround-web}"
t0=$SECONDS
echo "web: building the game for WebAssembly ..."
# The game's objects are kept in the web cache as well (ccache, keyed by their contents, with paths
# taken from the checkout's root), so a fresh checkout on a machine with the cache (CI) compiles
# only what changed: a cold build of the game takes minutes on two cores.
launcher=()
if command -v ccache > /dev/null && [ -z "${CCACHE_DISABLE:-}" ]; then
    export CCACHE_DIR="$CACHE/ccache" CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
emcmake cmake -S web -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release -DCR_WEB_PREFIX="$CACHE/prefix" \
    "${launcher[@]}" > /dev/null 2>&1 || emcmake cmake -S web -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCR_WEB_PREFIX="$CACHE/prefix" "${launcher[@]}"
cmake --build build/web -j "${CLEARROUND_WEB_JOBS:-$(nproc)}"
echo "web: the game built in $((SECONDS - t0)) s: build/web/index.html"
[ "$mode" = "build" ] && exit 0
exec python3 scripts/web_serve.py build/web "$port"
