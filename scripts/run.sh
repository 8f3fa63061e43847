#!/usr/bin/env bash
# Installs what is missing, builds the application and starts 00-Tarnel on the default drive root
# ($VELMOR_DRIVE, else the home folder), creating the data folder there first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVLM_TESTS=OFF >/dev/null
cmake --build "$build"
drive=${VELMOR_DRIVE:-$HOME}
mkdir -p "$drive/VelmorInformatica/Tarnel/Arquivos"
exec "$build/bin/00-Tarnel"
