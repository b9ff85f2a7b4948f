#!/usr/bin/env bash
# scripts/bench_ride.sh without the peer's project: it says where it looked and stops at once,
# before it installs the peer engine or builds anything (the engine would open an empty project
# there and run for ever).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
missing="$(mktemp -d)/no-peer-here"
out="$(CR_PEER_RIDE="$missing" bash "$root/scripts/bench_ride.sh" /nonexistent-build-dir 2>&1)"
status=$?
rmdir "$(dirname "$missing")"
fail=0
if [ "$status" -ne 1 ]; then echo "exit status $status, expected 1"; fail=1; fi
if ! grep -qF "no peer ride scene at $missing" <<<"$out"; then echo "the missing folder is not named"; fail=1; fi
if grep -qiE "installing|Building|ninja" <<<"$out"; then echo "it installed or built before checking"; fail=1; fi
[ "$fail" -eq 0 ] || { echo "--- output:"; echo "$out"; }
exit "$fail"
