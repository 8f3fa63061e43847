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
# Hostile shapes in small form: a file without line ends, a 0200 line of many separators, a
# settings file of many lines.
head -c 8192 /dev/zero | tr '\0' 'x' >"$seeds/sped_fuzz/no-line-end.txt"
{ printf '|0200|P001|'; head -c 8192 /dev/zero | tr '\0' '|'; printf '\r\n|K200|31032024|P001|1|0|'; head -c 4096 /dev/zero | tr '\0' '|'; } \
  >"$seeds/sped_fuzz/many-fields.txt"
{ printf 'PREVIEW       2\r\n'; for i in $(seq 1 500); do printf '* comment line\r\n'; done; } >"$seeds/formprt_fuzz/many-lines.prt"
for k in 0 1 2 3 4 5 6; do
  { printf "\\x$(printf %02x $k)"; head -c 600 /dev/zero | tr '\0' '0'; } >"$seeds/zep_fuzz/layout$k"
done
# Records as the ERP writes them: a product with its NCM and rate, a company customer with a
# punctuated state registration, a structure of two items, a day's balance followed by its product.
zeros() { head -c "$1" /dev/zero | tr '\0' '0'; }
product() {
  printf '%-6s%-18s%-18s%-40s%-6sM01%-86sUN' "$1" PRI-1 7890001 'PARAFUSO M6' '' ''
  zeros 119; printf NN; zeros 15; printf 1800; zeros 16; printf 0400; printf '73181500  '; zeros 594
}
{ printf '\x00'; product 000001; } >"$seeds/zep_fuzz/product"
{ printf '\x03%-121sJ12345678000195%-11s%-20s%-17s' 000001 00000000000 '' '11.222-333/44'; zeros 1855; } \
  >"$seeds/zep_fuzz/cliente"
{ printf '\x04%-121sF0000000000000012345678909' 000002; zeros 1260; } >"$seeds/zep_fuzz/fornece"
{ printf '\x05%-129s000200 00000123456%-27s000300 00000040000' 0001231 ''; zeros 4414; } >"$seeds/zep_fuzz/structure"
{ printf '\x06000001%-15s 000000   20240331%-18s004%-19s0000012345D00000012345' '' '' ''; zeros 229; product 000001; } \
  >"$seeds/zep_fuzz/balance"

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
