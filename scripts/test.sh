#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer,
# fuzzes the readers of outside bytes for a bounded time, and runs every test in parallel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVLM_SANITIZE=ON -DVLM_WERROR=ON >/dev/null
cmake --build "$build"
# One fuzzing budget (FUZZ_SECONDS, default 60): half for the workbook reader, half for the other
# readers of outside bytes together. The fuzzers' own logs are long: kept in files, their ends
# shown only when they fail.
budget=${FUZZ_SECONDS:-60}
half=$(( budget / 2 )); [ "$half" -ge 1 ] || half=1
fuzzlog="$build/fuzz-sheet.log"
if ! FUZZ_SECONDS=$half bash scripts/fuzz-sheet.sh >"$fuzzlog" 2>&1; then
  tail -n 60 "$fuzzlog"
  echo "fuzzing the workbook reader failed (log: $fuzzlog)"
  exit 1
fi
echo "fuzzing the workbook reader: no crash ($(grep -c '' "$fuzzlog") log lines in $fuzzlog)"
readerslog="$build/fuzz-readers.log"
if ! FUZZ_SECONDS=$half bash scripts/fuzz-readers.sh >"$readerslog" 2>&1; then
  tail -n 60 "$readerslog"
  echo "fuzzing the SPED, print settings and ERP readers failed (log: $readerslog)"
  exit 1
fi
echo "fuzzing the SPED, print settings and ERP readers: no crash ($(grep -c '' "$readerslog") log lines in $readerslog)"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 600
