#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need. Checks first, so a
# machine that has them all touches neither the network nor apt.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ make ccache pkg-config
  clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libexpat1-dev libtinyxml2-dev
  libcgal-dev
  python3
  locales
  libcairo2-dev libfreetype-dev libfontconfig1-dev fonts-dejavu-core
  libsdl2-dev
  libpng-dev
  # Background pictures: JPEG and TIFF decoding.
  libjpeg62-turbo-dev libtiff-dev
  libdbus-1-dev dbus-daemon
  libasound2-dev
  xvfb libx11-dev libxtst-dev
  libproj-dev proj-data
  # MD5 of the NTRIP Digest authorisation.
  nettle-dev
  # Independent readers of what the program writes, for the tests: XML
  # (xmllint), xBase tables, shapefiles (and shapelib's shpdump), DXF; and
  # the coordinate oracles.
  libxml2-utils
  python3-dbfread python3-pyshp shapelib python3-ezdxf
  # gdalinfo and ogrinfo: georeferenced pictures and DXF drawings.
  gdal-bin
  proj-bin geographiclib-tools
  # Independent decoders of receiver logs (gpsdecode, convbin).
  gpsd-clients rtklib
  # The launcher's shortcuts (freedesktop entries) are checked by its validator.
  desktop-file-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg -s "$p" >/dev/null 2>&1; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
