#!/usr/bin/env bash
# Installs every Debian package that building, testing and playing Clear Round needs.
# Idempotent: when everything is already installed it does nothing, and it runs
# `apt-get update` only when something is missing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libbullet-dev nlohmann-json3-dev
  libsdl2-dev libepoxy-dev libimgui-dev libstb-dev fonts-dejavu-core
  libgl1-mesa-dri libegl-mesa0 mesa-utils
  libcurl4-openssl-dev libcpp-httplib-dev
  glslang-tools xvfb xauth
  libcpp-httplib-dev libhiredis-dev libevent-dev libssl-dev redis-server redis-sentinel
)

# `setup.sh fuzz`: also what scripts/fuzz_data.sh needs (clang with libFuzzer); the tests and CI do
# not need it.
if [ "${1:-}" = "fuzz" ]; then
  PACKAGES+=(clang libclang-rt-14-dev)
fi

# `setup.sh web`: also what the web version (scripts/web.sh) and its browser tests need: Emscripten
# with the JavaScript parser its optimiser loads, and Chromium.
if [ "${1:-}" = "web" ]; then
  PACKAGES+=(emscripten node-acorn chromium python3)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
