#!/usr/bin/env bash
# Installs every system package the build, the program and the tests need.
# Safe to run again: packages already present are skipped.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver
  libboost-dev libboost-system-dev
  nlohmann-json3-dev libsqlite3-dev libssl-dev libcurl4-openssl-dev libsodium-dev libbrotli-dev libicu-dev
  libgtest-dev libgmock-dev
  xvfb xauth dbus-x11 xdotool chromium
  cups cups-client cups-bsd poppler-utils
  wrk nginx-light
  clang-16 libfuzzer-16-dev libclang-rt-16-dev
)

missing=()
# The machine may already carry a newer Node.js than Debian's; only add Debian's when there is none.
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
