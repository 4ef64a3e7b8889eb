#!/usr/bin/env bash
# Installs the Debian packages Velpo needs to build, test and run, when they are missing.
# With the argument "fuzz", also the compiler and the runtime (libFuzzer) of the fuzz targets.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libsqlcipher-dev
  fonts-liberation2
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils
  cups-daemon cups-client cups-filters printer-driver-cups-pdf ghostscript
  xvfb xauth libx11-dev libxtst-dev libxrandr-dev x11-utils
  openbox
  dpkg-dev file lintian desktop-file-utils appstream man-db bsdextrautils
)
for arg in "$@"; do
  case "$arg" in
    fuzz) packages+=(clang libclang-rt-dev) ;;
    *) echo "install-deps.sh: unknown argument: $arg" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
