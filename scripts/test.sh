#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs every test in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVLM_SANITIZE=ON >/dev/null
cmake --build "$build"
jobs=$(nproc)
ctest --test-dir "$build" -j "$jobs" --output-on-failure --timeout 600
if [ -x scripts/fuzz-sheet.sh ]; then FUZZ_SECONDS=${FUZZ_SECONDS:-60} bash scripts/fuzz-sheet.sh; fi
