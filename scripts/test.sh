#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# fuzzes the workbook reader for a bounded time, and runs every test in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVLM_SANITIZE=ON -DVLM_WERROR=ON >/dev/null
cmake --build "$build"
# The fuzzer's own log is long: keep it in a file and show its end only when it fails.
fuzzlog="$build/fuzz-sheet.log"
if ! FUZZ_SECONDS=${FUZZ_SECONDS:-60} bash scripts/fuzz-sheet.sh >"$fuzzlog" 2>&1; then
  tail -n 60 "$fuzzlog"
  echo "fuzzing the workbook reader failed (log: $fuzzlog)"
  exit 1
fi
echo "fuzzing the workbook reader: no crash ($(grep -c '' "$fuzzlog") log lines in $fuzzlog)"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 600
