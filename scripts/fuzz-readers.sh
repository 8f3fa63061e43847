#!/usr/bin/env bash
# Fuzzes the readers of outside bytes besides the workbooks (fuzz/): the SPED text of the inventory
# import, the print settings file and the ERP's records, with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer. Fails on any crash, leak, hang or runaway allocation. FUZZ_SECONDS is
# the time of all three together (default 30); FUZZ_BUILD the build folder (shared with
# fuzz-sheet.sh, so one clang build serves both).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD:-$here/build/fuzz-sheet}"
seconds="${FUZZ_SECONDS:-30}"
targets=(sped_fuzz formprt_fuzz zep_fuzz)
each=$(( seconds / ${#targets[@]} ))
[ "$each" -ge 1 ] || each=1

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVLM_SANITIZE=ON -DVLM_FUZZ=ON -DVLM_TESTS=OFF >"$build.configure-readers.log" 2>&1 \
  || { cat "$build.configure-readers.log"; exit 1; }
cmake --build "$build" --target "${targets[@]}"

# Seeds: lines of the shapes the readers take.
seeds="$build/reader-seeds"
mkdir -p "$seeds"/sped_fuzz "$seeds"/formprt_fuzz "$seeds"/zep_fuzz
printf '|0000|017|0|01032024|31032024|EMPRESA|12345678000190||SP|123|3550308||A|0|\r\n|0200|P001|Parafuso M6|789||UN|04|73181500||||18,00|0100100|\r\n|K200|31032024|P001|1234,5678|0||\r\n|K200|31032024|P002|10|1|12345678000190|\r\n|9999|4|\r\n' \
  >"$seeds/sped_fuzz/sped.txt"
printf '* Velmor\r\nPRTID        "F020000-Listagem"\r\nPRTDRV       "PDFCREATOR"\r\nPRTFORM      "LA"\r\nFORMSIZE      A3\r\nPREVIEW       2\r\nFONTFACE     "Courier New"\r\n' \
  >"$seeds/formprt_fuzz/formprt.prt"
for k in 0 1 2 3 4 5 6; do
  { printf "\\x$(printf %02x $k)"; head -c 600 /dev/zero | tr '\0' '0'; } >"$seeds/zep_fuzz/layout$k"
done

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
for t in "${targets[@]}"; do
  corpus="$build/corpus-$t"
  mkdir -p "$corpus"
  echo "== $t, $each s"
  ./bin/$t "$corpus" "$seeds/$t" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$build/crash-$t-"
done
