#!/usr/bin/env bash
# Fuzzes the workbook readers (common/sheet) with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, the workbook fixtures as seeds. Fails on any crash, leak, hang or
# runaway allocation. FUZZ_SECONDS sets the run time (default 60); FUZZ_BUILD the build folder.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD:-$here/build/fuzz-sheet}"
seconds="${FUZZ_SECONDS:-60}"
fixtures="${VLM_SHEET_FIXTURES:-$here/fixtures/sheets}"
own="$here/fixtures/sheets/written"  # the project's own: comments, CDATA, ISO dates, Excel 5, ...

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVLM_SANITIZE=ON -DVLM_FUZZ=ON -DVLM_TESTS=OFF >"$build.configure.log" 2>&1 \
  || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target sheet_fuzz

corpus="$build/corpus"
mkdir -p "$corpus"
cp -f "$fixtures"/*.xls "$fixtures"/*.xlsx "$own"/*.xls "$own"/*.xlsx "$corpus"/ 2>/dev/null || true
# The XML parts of the fixtures as well: the target puts an input that starts with "<" into a
# workbook of its own, where no zip checksum stands in the way of the mutations.
if command -v python3 >/dev/null; then
  python3 - "$fixtures" "$own" "$corpus" <<'PY'
import glob, os, sys, zipfile
for book in glob.glob(os.path.join(sys.argv[1], "*.xlsx")) + glob.glob(os.path.join(sys.argv[2], "*.xlsx")):
    try:
        z = zipfile.ZipFile(book)
    except zipfile.BadZipFile:
        continue
    for name in z.namelist():
        if name.startswith("xl/") and name.endswith(".xml") and "theme" not in name:
            seed = os.path.basename(book) + "-" + name.replace("/", "_")
            try:
                data = z.read(name)
            except zipfile.BadZipFile:  # a fixture damaged on purpose
                continue
            with open(os.path.join(sys.argv[3], seed), "wb") as out:
                out.write(data.lstrip(b"\xef\xbb\xbf"))
# Hostile parts in small form: elements never closed in another encoding than UTF-8 (the streaming
# reader), a cell of many runs, formulas without their results, numbers that are none.
head = '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
seeds = {
    "deep-latin1.xml": ('<?xml version="1.0" encoding="ISO-8859-1"?>' + head + "<a>" * 300).encode("latin-1"),
    "deep-utf16.xml": ('<?xml version="1.0" encoding="UTF-16"?>' + head + "<a>" * 300).encode("utf-16"),
    "runs.xml": (head + '<row><c r="A1" t="inlineStr"><is>' + "<r><t>abcdefgh</t></r>" * 2000 +
                 "</is></c></row></sheetData></worksheet>").encode(),
    "formulas.xml": (head + '<row r="2"><c r="B2"><f>1+1</f><v></v></c><c r="C2" t="b"><f>1</f><v/></c>'
                     '<c r="D2" t="str"><f>""</f><v></v></c><c r="E2" t="e"><f>1/0</f><v> </v></c></row>'
                     "</sheetData></worksheet>").encode(),
    "nan.xml": (head + '<row><c r="A1"><v>nan</v></c><c r="B1"><v>-inf</v></c><c r="C1"><v>infinity</v></c></row>'
                "</sheetData></worksheet>").encode(),
}
for name, data in seeds.items():
    with open(os.path.join(sys.argv[3], "hostile-" + name), "wb") as out:
        out.write(data)
PY
fi

export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cd "$build"
./bin/sheet_fuzz "$corpus" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -max_len=262144 -print_final_stats=1 -artifact_prefix="$build/crash-"
