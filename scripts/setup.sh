#!/usr/bin/env bash
# Installs the Debian packages the build, the simulator and the tests need, when they are missing.
set -euo pipefail

# lld links the large sanitized test executables faster than the default linker.
packages=(g++ cmake ninja-build pkg-config ccache make lld
          qt6-base-dev qt6-multimedia-dev libqcustomplot-dev libpugixml-dev libsqlite3-dev sqlite3
          googletest libgtest-dev libgmock-dev libmodbus-dev libbenchmark-dev python3
          qt6-translations-l10n)
# The Korean texts need a font with Hangul glyphs, which a fresh Debian 12 lacks.
if [ -z "$(fc-list :lang=ko 2>/dev/null)" ]; then
    packages+=(fonts-nanum)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# A package unknown to the local lists needs a fresh list first.
if ! apt-cache show "${missing[@]}" >/dev/null 2>&1; then
    $sudo apt-get update -qq
fi
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
