#!/usr/bin/env bash
# Configures and builds one preset (release by default): scripts/build.sh [release|debug|asan]
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-release}"
jobs="$(nproc)"
# Objects are kept in a cache outside the checkout (ccache, keyed by their contents, with paths taken
# from the checkout's root), so a fresh clone on a machine that built before (CI) compiles only what
# changed. CCACHE_DISABLE=1 builds without it; a launcher set by the caller is left alone.
launcher=()
if command -v ccache > /dev/null && [ -z "${CCACHE_DISABLE:-}" ] && [ -z "${CMAKE_CXX_COMPILER_LAUNCHER:-}" ]; then
    export CCACHE_DIR="${CLEARROUND_BUILD_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/clearround-build}"
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1 CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake --preset "$preset" "${launcher[@]}" > /dev/null
cmake --build --preset "$preset" -j "$jobs"
