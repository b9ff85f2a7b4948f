#!/usr/bin/env bash
# The web version's figures beside the desktop build's: scripts/web_figures.sh [runs]
# - download: the page's files as served (gzip) and unpacked;
# - first frame of the home menu at 844x390: from navigation in headless Chromium, from the start
#   of the process for the desktop build (under Xvfb, a screen of 844x390);
# - a ride of level 1 by the autopilot at quality 0, 844x390: frame median and p99, and the game's
#   own work per frame (game and physics, without drawing).
# Both run on two cores (taskset -c 0,1; Mesa's llvmpipe with two threads). Builds first.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
CACHE="${CLEARROUND_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/clearround-web}"
cores="${CLEARROUND_FIGURE_CORES:-0,1}"
bash scripts/web.sh --build > /dev/null
[ -x build/release/clearround ] || bash scripts/build.sh release > /dev/null

echo "== download (build/web) =="
python3 - build/web <<'PY'
import gzip, os, sys
folder = sys.argv[1]
total = packed = 0
for name in ("index.html", "index.js", "index.wasm", "index.data"):
    data = open(os.path.join(folder, name), "rb").read()
    z = len(gzip.compress(data, 6))
    total += len(data); packed += z
    print(f"  {name:11s} {len(data)/1e6:7.2f} MB unpacked {z/1e6:7.2f} MB gzip")
print(f"  all         {total/1e6:7.2f} MB unpacked {packed/1e6:7.2f} MB gzip")
PY

echo "== browser: headless Chromium on cores $cores, median of $runs loads =="
CLEARROUND_NODE_PREFIX="$CACHE/node" taskset -c "$cores" node bench/web/web_figures.mjs build/web "$runs" 2>/dev/null

echo "== desktop: build/release/clearround under Xvfb 844x390 on cores $cores =="
for i in $(seq 1 3); do
    data="$(mktemp -d)"
    CLEARROUND_FRAME_STATS=1 CLEARROUND_QUALITY=0 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=2 \
        taskset -c "$cores" xvfb-run -a -s "-screen 0 844x390x24" \
        build/release/clearround --autopilot --level 1 --offline --frames 2400 --data-dir "$data" 2>/dev/null |
        grep "frame stats" || true
    rm -rf "$data"
done
