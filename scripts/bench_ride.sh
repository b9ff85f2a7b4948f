#!/usr/bin/env bash
# The ride benchmark beside the peer ride scene of another engine (Debian's godot3-server, used by
# this benchmark only and installed here when missing): scripts/bench_ride.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
export CR_PEER_RIDE="${CR_PEER_RIDE:-$(cd .. && pwd)/shared/peers/godot-ride}"
# Without its project the peer engine starts an empty one and never ends;
# checked before anything is installed or built.
if [ ! -f "$CR_PEER_RIDE/project.godot" ]; then
  echo "bench_ride: no peer ride scene at $CR_PEER_RIDE (no project.godot); set CR_PEER_RIDE" >&2
  exit 1
fi
if ! command -v godot3-server > /dev/null 2>&1; then
  echo "bench_ride: installing godot3-server for the peer ride"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends godot3-server
fi
build="${1:-build/release}"
if [ ! -d "$build" ]; then bash scripts/build.sh release; fi
cmake --build "$build" --target bench_ride
"$build/bench_ride" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
