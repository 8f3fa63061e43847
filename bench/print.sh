#!/usr/bin/env bash
# The print path against a reference: bench_print (bench/print.cpp) built from this tree and from a
# reference commit (default 5cd3c68, the main the print work started from) in a git worktree of
# its own, both in Release, run one after the other on the same data; prints each report's pages
# per second and peak memory side by side, and the ratio.
# Usage: bench/print.sh [reference commit] [products] [postings]
set -euo pipefail
cd "$(dirname "$0")/.."
ref=${1:-5cd3c68}
products=${2:-10000}
postings=${3:-200000}
jobs=${BENCH_JOBS:-6}

build() {  # source folder, build folder
  cmake -S "$1" -B "$2" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVLM_TESTS=OFF >/dev/null
  cmake --build "$2" -j "$jobs" --target bench_print >/dev/null
}

work=$(mktemp -d /tmp/bench-print.XXXXXX)
cleanup() {
  git worktree remove --force "$work/ref" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
git worktree add --detach "$work/ref" "$ref" >/dev/null 2>&1
# The reference runs this same bench program (and the benches' shared header), so both sides print the
# same reports the same way.
# Only its target: the other benches may not build against the reference's code.
cp bench/print.cpp bench/support.h "$work/ref/bench/"
# A header that the reference keeps elsewhere (the records lived in their modules) is included from there.
for header in $(sed -n 's/^#include "\(common\/[^"]*\)"/\1/p' bench/print.cpp); do
  [ -e "$work/ref/$header" ] && continue
  there=$(git ls-tree -r --name-only "$ref" | grep "/$(basename "$header")\$" | head -n 1)
  [ -n "$there" ] && sed -i "s#\"$header\"#\"$there\"#" "$work/ref/bench/print.cpp"
done
awk '/^# The product listing and the postings report/,/^endif\(\)/' bench/CMakeLists.txt >"$work/ref/bench/CMakeLists.txt"
echo "building this tree and the reference $(git rev-parse --short "$ref") (Release) ..."
build . build/bench
build "$work/ref" "$work/ref-build"

run() {  # binary, label
  echo "== $2"
  QT_QPA_PLATFORM=offscreen "$1" "$products" "$postings" 2>/dev/null | tee "$work/$2.txt"
}
run "$work/ref-build/bin/bench_print" reference
run build/bench/bin/bench_print "this tree"

echo "== ratio (this tree / reference)"
awk '
  function field(line, word,   n, i, a) { n = split(line, a, " +"); for (i = 2; i <= n; i++) if (a[i] == word) return a[i - 1]; return "" }
  FNR == 1 { file++ }
  /pages\/s/ { name = substr($0, 1, 16); rate[file, name] = field($0, "pages/s"); peak[file, name] = field($0, "MiB");
               if (file == 1) order[++count] = name }
  END {
    for (i = 1; i <= count; i++) {
      n = order[i]
      printf "%s %8.1f -> %8.1f pages/s: %5.2fx   peak %6.1f -> %6.1f MiB\n", n, rate[1, n], rate[2, n],
             rate[2, n] / rate[1, n], peak[1, n], peak[2, n]
    }
  }' "$work/reference.txt" "$work/this tree.txt"
