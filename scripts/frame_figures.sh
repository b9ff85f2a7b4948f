#!/usr/bin/env bash
# Frame-time figures of a windowed ride: the autopilot rides level 1 at 1280x720 under Xvfb with
# Mesa's software renderer, and the game prints its frame statistics at the end. With "home" the
# game stays on the home menu over the stable and its frames are measured instead.
#   scripts/frame_figures.sh [path/to/clearround] [quality 0..2] [frames] [ride|home]
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/release/clearround}"
quality="${2:-1}"
frames="${3:-1500}"
scene="${4:-ride}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
echo "clearround: $bin, quality $quality, $frames frames of the $scene, $(nproc) cores"
if [ "$scene" = home ]; then stats=home; ride=(); else stats=1; ride=(--autopilot --level 1); fi
CLEARROUND_FRAME_STATS="$stats" CLEARROUND_QUALITY="$quality" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s "-screen 0 1280x720x24" \
  "$bin" "${ride[@]}" --offline --frames "$frames" --data-dir "$data" 2>/dev/null | grep "frame stats"
