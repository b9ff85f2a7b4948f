#!/usr/bin/env bash
# The web version's tests in a real browser (tests/web/browser_test.mjs): builds the web version
# (scripts/web.sh --build: the libraries once into the web cache, then the game), installs
# puppeteer-core from the npm registry into the cache, and drives Debian's Chromium on the served
# page. Skips, saying why, only where the toolchain cannot be installed at all.
set -euo pipefail
cd "$(dirname "$0")/../.."
CACHE="${CLEARROUND_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/clearround-web}"
PUPPETEER_VERSION=24.10.0

skip() {
    echo "browser tests SKIPPED: $*" >&2
    exit 0
}

if ! bash scripts/setup.sh web; then
    skip "Emscripten and Chromium could not be installed from Debian (scripts/setup.sh web failed)"
fi
command -v em++ > /dev/null || skip "em++ is not installed (Debian's emscripten)"
command -v chromium > /dev/null || skip "chromium is not installed"
if ! command -v node > /dev/null || ! command -v npm > /dev/null; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    $SUDO apt-get install -y -qq --no-install-recommends nodejs npm > /dev/null || skip "node and npm could not be installed"
fi

t0=$SECONDS
bash scripts/web.sh --build
# The shared leaderboard the page posts to: the release build's service, with its own redis-server.
if [ ! -x build/release/clearround-board ]; then
    echo "web: building the leaderboard service (build/release/clearround-board) ..."
    cmake --preset release > /dev/null
    cmake --build --preset release --target clearround-board -j "${CLEARROUND_WEB_JOBS:-$(nproc)}"
fi
command -v redis-server > /dev/null || bash scripts/setup.sh
if [ ! -f "$CACHE/node/node_modules/puppeteer-core/package.json" ]; then
    echo "web: installing puppeteer-core $PUPPETEER_VERSION from the npm registry into $CACHE/node ..."
    mkdir -p "$CACHE/node"
    npm install --prefix "$CACHE/node" --no-audit --no-fund --silent "puppeteer-core@$PUPPETEER_VERSION" ||
        skip "puppeteer-core could not be installed from the npm registry"
fi
echo "web: built in $((SECONDS - t0)) s; the browser tests ..."
CLEARROUND_NODE_PREFIX="$CACHE/node" node --test-reporter=spec tests/web/browser_test.mjs build/web
