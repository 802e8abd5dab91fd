#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Quillfen need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail
pkgs=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-svg-dev libqt6svg6
  qt6-tools-dev qt6-tools-dev-tools qt6-translations-l10n
  libgl1-mesa-dev
  libxlsxwriter-dev
  mdbtools mdbtools-dev libglib2.0-dev
  fonts-wqy-microhei fonts-arphic-uming fonts-liberation
  poppler-utils xvfb xauth
  sqlite3 libsqlite3-dev python3 dpkg-dev file desktop-file-utils unzip ccache clang-format
  libqt6sql6-psql postgresql libpq-dev
  libzip-dev libicu-dev
  qt6-charts-dev libqt6charts6 libqt6opengl6-dev
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
