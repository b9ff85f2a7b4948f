#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: scripts/test.sh [release|debug|asan]
# (release also builds the web version and runs its tests in Chromium, tests/web/).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
bash scripts/setup.sh
bash scripts/build.sh "$preset"
ctest --preset "$preset" -j "$(nproc)"
# The web version in a real browser, once (the sanitizers have nothing to add there).
if [ "$preset" = "release" ]; then
  bash tests/web/run_browser_tests.sh
fi
