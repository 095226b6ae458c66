#!/usr/bin/env bash
# Shared by scripts/run and scripts/test: installs the Debian packages listed in
# scripts/packages.txt that are missing, and nothing when all are present.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"

lw_install_packages() {
  local wanted missing=()
  wanted=$(grep -v -e '^#' -e '^[[:space:]]*$' "$here/packages.txt")
  for p in $wanted; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The published client of the network lighting protocol, which the server's tests talk to,
# installed with npm into tests/sdk/node (pinned by its package-lock.json). Debian's nodejs
# package is in packages.txt; npm comes with some builds of node and is a package of its own
# in Debian, installed here when the command is missing.
lw_install_node_client() {
  local dir="$root/tests/sdk/node"
  if ! command -v npm >/dev/null 2>&1; then
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -q
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends npm
  fi
  if [ ! -f "$dir/node_modules/openrgb-sdk/package.json" ]; then
    echo "Installing the lighting protocol's client package for the tests"
    (cd "$dir" && npm ci --no-audit --no-fund)
  fi
}

# lw_build DIR BUILD_TYPE [extra cmake args...]
lw_build() {
  local dir="$1" type="$2"; shift 2
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
