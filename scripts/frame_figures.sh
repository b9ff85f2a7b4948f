#!/usr/bin/env bash
# Frame-time figures of a windowed ride: the autopilot rides level 1 at 1280x720 under Xvfb with
# Mesa's software renderer, and the game prints its frame statistics at the end.
#   scripts/frame_figures.sh [path/to/clearround] [quality 0..2] [frames]
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/release/clearround}"
quality="${2:-1}"
frames="${3:-1500}"
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
echo "clearround: $bin, quality $quality, $frames frames, $(nproc) cores"
CLEARROUND_FRAME_STATS=1 CLEARROUND_QUALITY="$quality" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s "-screen 0 1280x720x24" \
  "$bin" --autopilot --level 1 --frames "$frames" --data-dir "$data" 2>/dev/null | grep "frame stats"
