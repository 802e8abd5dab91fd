#!/usr/bin/env bash
# Installs what the Windows cross build and its tests under Wine need (Debian 12,
# as root). Kept apart from scripts/install-deps.sh: the Linux build and CI need
# none of this. Also adds apt's source lines, since every Windows library is
# built from Debian's source packages.
set -euo pipefail
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
bash "$(dirname "$0")/../install-deps.sh"
pkgs=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev
  ninja-build cmake pkg-config python3 dpkg-dev xz-utils bzip2 zip
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-translations-l10n
  nsis wine64 xvfb xauth openbox xdotool imagemagick poppler-utils fonts-wqy-microhei
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
src=/etc/apt/sources.list.d/quillfen-windows-src.sources
need_update=0
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  $SUDO tee "$src" >/dev/null <<'SRC'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi
if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  [ ${#missing[@]} -gt 0 ] && $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
exit 0
