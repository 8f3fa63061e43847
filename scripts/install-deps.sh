#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the application need, when any is missing.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-tools-dev qt6-tools-dev-tools libqt6uitools6 qt6-translations-l10n qt6-qpa-plugins
  libsqlite3-dev sqlite3 libzip-dev zlib1g-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev
  fonts-dejavu-core poppler-utils
  clang clang-format libclang-rt-14-dev
  xvfb xauth xlsx2csv
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""; [ "$(id -u)" = 0 ] || sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q "${missing[@]}"
