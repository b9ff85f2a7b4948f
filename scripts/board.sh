#!/usr/bin/env bash
# Runs the shared leaderboard by hand: a private Redis on a Unix socket in a temporary folder and
# clearround-board on a loopback port, until Ctrl-C (which stops both and removes the folder).
#   scripts/board.sh [PORT]        default 8080; the game finds it with
#   CLEARROUND_BOARD=http://127.0.0.1:PORT ./build/release/clearround ...
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8080}"
bash scripts/setup.sh
bash scripts/build.sh release >/dev/null

board_id="$(sed -n 's/.*"leaderboardId"[[:space:]]*:[[:space:]]*"\([^"]*\)".*/\1/p' data/config.json)"
dir="$(mktemp -d "${TMPDIR:-/tmp}/clearround-board-XXXXXX")"
redis_pid=""
board_pid=""
cleanup() {
  [ -n "$board_pid" ] && kill "$board_pid" 2>/dev/null && wait "$board_pid" 2>/dev/null || true
  [ -n "$redis_pid" ] && kill "$redis_pid" 2>/dev/null && wait "$redis_pid" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT INT TERM

redis-server --port 0 --unixsocket "$dir/redis.sock" --unixsocketperm 700 --dir "$dir" \
  --save '' --appendonly yes --appendfsync always --logfile "$dir/redis.log" --daemonize no &
redis_pid=$!
for _ in $(seq 100); do
  redis-cli -s "$dir/redis.sock" ping >/dev/null 2>&1 && break
  sleep 0.05
done

echo "Redis: $dir/redis.sock (log $dir/redis.log); leaderboard $board_id"
./build/release/clearround-board --redis "unix:$dir/redis.sock" --board "$board_id" \
  --listen 127.0.0.1 --port "$port" &
board_pid=$!
wait "$board_pid"
